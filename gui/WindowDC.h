// A window's device context for one message or idle call, released on every path.
#pragma once

#include <windows.h>

class WindowDC {
public:
    explicit WindowDC(HWND window);
    ~WindowDC();
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC get() const { return deviceContext; }

private:
    HWND window;
    HDC deviceContext;
};
