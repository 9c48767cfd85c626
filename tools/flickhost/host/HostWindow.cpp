/*
 * Creates, resizes and destroys the top-level window that holds an editor, and runs the message
 * loop for it. Sizes are given for the client area and converted to outer sizes with the same
 * style in both places, so the two must keep sharing kStyle.
 */
#include "HostWindow.h"

namespace {

constexpr const char* kClassName = "FlickhostWindow";

const char* windowClass()
{
    // Registration runs on the first call only, and later windows reuse its result. If it fails,
    // the system's own STATIC class takes its place.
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

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;

BOOL CALLBACK countOne(HWND, LPARAM count)
{
    // EnumChildWindows descends into grandchildren by itself, so adding one per call counts the
    // whole tree; TRUE keeps it going.
    ++*reinterpret_cast<long*>(count);
    return TRUE;
}

} // namespace

HostWindow::HostWindow(int clientWidth, int clientHeight, const char* title)
{
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&frame, kStyle, FALSE);
    // Left and top come out negative, hence the differences: with 8-pixel borders, a client width
    // of 400 gives -8 to 408, so 416.
    window = CreateWindowExA(0, windowClass(), title, kStyle, 100, 100, frame.right - frame.left,
                             frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

HostWindow::~HostWindow()
{
    if (window)
        DestroyWindow(window);
    pumpMessages();
}

long HostWindow::descendants() const
{
    long count = 0;
    if (window)
        EnumChildWindows(window, countOne, reinterpret_cast<LPARAM>(&count));
    return count;
}

void HostWindow::resizeClient(int clientWidth, int clientHeight)
{
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&frame, kStyle, FALSE);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void HostWindow::pumpMessages()
{
    MSG message;
    // Returns once the queue is empty instead of waiting for a message.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
