#include "gui/SystemServices.h"

#include <windows.h>

#include <ole2.h>
#include <shellapi.h>

uint32_t systemTicks() { return GetTickCount(); }

void systemSleep(uint32_t milliseconds) { Sleep(milliseconds); }

// OleInitialize must be balanced only when it succeeded: a thread that the host
// had already set up for another apartment keeps its COM state.
bool enterGuiThread() { return SUCCEEDED(OleInitialize(nullptr)); }

void leaveGuiThread(bool entered)
{
    if (entered)
        OleUninitialize();
}

void dispatchWaitingPaint()
{
    MSG message;
    if (PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        DispatchMessageA(&message);
}

void openAddress(const char* url) { ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL); }
