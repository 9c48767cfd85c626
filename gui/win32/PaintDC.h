// BeginPaint and EndPaint around one WM_PAINT, so the update region is always validated.
#pragma once

#include <windows.h>

class PaintDC {
public:
    explicit PaintDC(HWND window);
    ~PaintDC();
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;

    HDC get() const { return deviceContext; }

private:
    HWND window;
    PAINTSTRUCT paint;
    HDC deviceContext;
};
