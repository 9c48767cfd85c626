/*
 * Takes a device context and gives it back on destruction, reporting both to GdiCounter only if
 * GetDC succeeded.
 */
#include "DisplayDC.h"

#include "GdiCounter.h"

DisplayDC::DisplayDC(HWND window) : window(window), context(GetDC(window))
{
    if (context)
        GdiCounter::taken(GdiCounter::windowContext);
}

DisplayDC::~DisplayDC()
{
    if (!context)
        return;
    ReleaseDC(window, context);
    GdiCounter::given(GdiCounter::windowContext);
}
