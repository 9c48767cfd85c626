/*
 * Owns a memory device context and the bitmap selected into it, which together form a drawing
 * surface with readable pixels. If either cannot be made, the object still exists but tests false,
 * and copyFrom then returns false without copying.
 */
#include "DibSurface.h"

DibSurface::DibSurface(int32_t width, int32_t height, HDC like) : w(width), h(height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = like ? nullptr : GetDC(nullptr);
    HDC reference = like ? like : screen;
    void* memory = nullptr;
    dib = CreateDIBSection(reference, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    memoryDc = CreateCompatibleDC(reference);
    if (screen)
        ReleaseDC(nullptr, screen);
    bits = static_cast<uint32_t*>(memory);
    if (memoryDc && dib)
        savedBitmap = SelectObject(memoryDc, dib);
}

DibSurface::~DibSurface()
{
    // GDI does not delete a bitmap that is still selected into a device context, so the original
    // goes back first.
    if (savedBitmap)
        SelectObject(memoryDc, savedBitmap);
    if (dib)
        DeleteObject(dib);
    if (memoryDc)
        DeleteDC(memoryDc);
}

bool DibSurface::copyFrom(HDC source, int32_t x, int32_t y)
{
    const bool copied = *this && BitBlt(memoryDc, 0, 0, w, h, source, x, y, SRCCOPY);
    GdiFlush();
    return copied;
}
