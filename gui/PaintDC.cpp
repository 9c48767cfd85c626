/*
 * Brackets one paint message: BeginPaint on construction, EndPaint on destruction.
 */
#include "PaintDC.h"

PaintDC::PaintDC(HWND window) : window(window), paint(), deviceContext(BeginPaint(window, &paint)) {}

PaintDC::~PaintDC() { EndPaint(window, &paint); }
