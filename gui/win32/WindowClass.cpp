#include "WindowClass.h"

#include "gui/Canvas.h"
#include "DisplayDC.h"
#include "gui/Frame.h"
#include "PaintDC.h"
#include "module/ModuleInstance.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace {

// Process-wide, GUI thread only: how many Frames hold the class, and its name.
int32_t registrationCount = 0;
char className[32];

Frame* frameOf(HWND window) { return reinterpret_cast<Frame*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

LRESULT paint(HWND window, Frame* frame)
{
    PaintDC paintDC(window);
    Canvas canvas(frame, paintDC.get(), window);
    frame->draw(&canvas);
    return 0;
}

LRESULT buttonDown(HWND window, Frame* frame, LPARAM lParam)
{
    // The view may run a drag loop in here; keep only the handle we were given.
    DisplayDC windowDC(window);
    Canvas canvas(frame, windowDC.get(), window);
    Point where{static_cast<int32_t>(LOWORD(lParam)), static_cast<int32_t>(HIWORD(lParam))};
    frame->mouseDown(&canvas, where);
    return 0;
}

} // namespace

const char* windowClassName()
{
    // The whole handle: on 64-bit Windows a DLL can load above 4 GiB, and its
    // low 32 bits alone could give two copies of the library one class.
    std::snprintf(className, sizeof className, "Plugin%08" PRIxPTR, reinterpret_cast<uintptr_t>(moduleInstance));
    return className;
}

bool registerWindowClass()
{
    if (++registrationCount != 1)
        return true;
    WNDCLASSA windowClass{};
    windowClass.style = CS_GLOBALCLASS;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = moduleInstance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = windowClassName();
    RegisterClassA(&windowClass);
    return true;
}

void unregisterWindowClass()
{
    if (registrationCount <= 0)
        return;
    if (--registrationCount == 0)
        UnregisterClassA(windowClassName(), moduleInstance);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Called by the system: nothing may escape into it.
    try {
        Frame* frame = frameOf(window);
        switch (message) {
        case WM_PAINT:
            if (frame && GetUpdateRect(window, nullptr, FALSE))
                return paint(window, frame);
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (frame)
                return buttonDown(window, frame, lParam);
            break;
        case WM_DESTROY:
            if (frame)
                frame->windowDestroyed();
            break;
        default:
            break;
        }
    } catch (...) {
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
