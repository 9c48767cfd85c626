/*
 * Counts the window context only when BeginPaint returned one.
 */
#include "PaintDC.h"

#include "GdiCounter.h"

// Members initialise in declaration order, so paint is zeroed before BeginPaint fills it.
PaintDC::PaintDC(HWND window) : window(window), paint(), deviceContext(BeginPaint(window, &paint))
{
    if (deviceContext)
        GdiCounter::taken(GdiCounter::windowContext);
}

PaintDC::~PaintDC()
{
    EndPaint(window, &paint);
    if (deviceContext)
        GdiCounter::given(GdiCounter::windowContext);
}
