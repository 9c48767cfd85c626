/*
 * Creates a top-level window around a client area of a given size and dispatches the messages of
 * its thread. Creating, activating and destroying the window each end by pumping, so queued
 * messages are handled before the caller goes on. A failed creation leaves a null handle and a
 * saved error code for failure() to report.
 */
#include "HostWindow.h"

namespace {

constexpr char kClassName[] = "FlickhostWindow";

const char* windowClass()
{
    // The static local registers the class once per process. If that fails, the system's own
    // STATIC class is used, so a window can still be made.
    static const bool registered = [] {
        WNDCLASSA description{};
        description.lpfnWndProc = DefWindowProcA;
        description.hInstance = GetModuleHandleA(nullptr);
        description.hCursor = LoadCursor(nullptr, IDC_ARROW);
        description.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        description.lpszClassName = kClassName;
        return RegisterClassA(&description) != 0;
    }();
    return registered ? kClassName : "STATIC";
}

BOOL CALLBACK countOne(HWND, LPARAM count)
{
    ++*reinterpret_cast<long*>(count);
    return TRUE;
}

RECT frameAround(int32_t clientWidth, int32_t clientHeight, DWORD style)
{
    // The rectangle grows outward from the client area, so left and top turn negative and the size
    // is a difference. With borders of 8 and a caption edge of 31, 400 x 300 becomes {-8, -31,
    // 408, 308}, a window of 416 x 339.
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&frame, style, FALSE);
    return frame;
}

} // namespace

HostWindow::HostWindow(int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight, HostWindowStyle look)
    : style(WS_OVERLAPPEDWINDOW | (look.passive ? 0 : WS_VISIBLE) | (look.clipChildren ? WS_CLIPCHILDREN : 0))
{
    const RECT frame = frameAround(clientWidth, clientHeight, style);
    const DWORD extended = (look.topMost ? WS_EX_TOPMOST : 0) | (look.passive ? WS_EX_NOACTIVATE : 0);
    window = CreateWindowExA(extended, windowClass(), look.title, style, x, y, frame.right - frame.left,
                             frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window) {
        error = GetLastError();
        return;
    }
    // A passive window was created without WS_VISIBLE, because creating it visible could activate
    // it; this shows it without taking the focus.
    if (look.passive)
        ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    pump();
}

HostWindow::~HostWindow() { destroy(); }

void HostWindow::destroy()
{
    if (window)
        DestroyWindow(window);
    // Clearing the handle lets the destructor call destroy() again after an early call without
    // destroying the window twice.
    window = nullptr;
    pump();
}

std::string HostWindow::failure() const
{
    if (window)
        return "";
    // With no buffer the call returns the size it would need, which is nonzero for a variable that
    // is set.
    return "CreateWindowEx failed, error " + std::to_string(error) + ", DISPLAY " +
           (GetEnvironmentVariableA("DISPLAY", nullptr, 0) ? "set" : "not set");
}

long HostWindow::descendants() const
{
    long count = 0;
    if (window)
        EnumChildWindows(window, countOne, reinterpret_cast<LPARAM>(&count));
    return count;
}

void HostWindow::resizeClient(int32_t clientWidth, int32_t clientHeight)
{
    const RECT frame = frameAround(clientWidth, clientHeight, style);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void HostWindow::activate() const
{
    SetForegroundWindow(window);
    SetFocus(window);
    pump();
}

void HostWindow::pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
