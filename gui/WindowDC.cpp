/*
 * Borrows a window's context; a null window gets none, not the screen's.
 */
#include "WindowDC.h"

WindowDC::WindowDC(HWND window) : window(window), deviceContext(window ? GetDC(window) : nullptr) {}

WindowDC::~WindowDC()
{
    if (deviceContext)
        ReleaseDC(window, deviceContext);
}
