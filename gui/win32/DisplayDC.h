// The device context of a window, or of the whole display for no window, for
// one scope; released on every path. GUI thread only.
#pragma once

#include <windows.h>

class DisplayDC {
public:
    explicit DisplayDC(HWND window);
    ~DisplayDC();
    DisplayDC(const DisplayDC&) = delete;
    DisplayDC& operator=(const DisplayDC&) = delete;

    HDC get() const { return context; }
    operator HDC() const { return context; }

private:
    HWND window;
    HDC context;
};
