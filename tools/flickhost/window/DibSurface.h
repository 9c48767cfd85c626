// A memory device context over a 32-bit top-down DIB section: every pixel is
// exact and readable, with or without a display, and it never starts
// monochrome. Screenshots copy a window into one; tests also draw on one.
#pragma once

#include <windows.h>

#include <cstdint>

class DibSurface {
public:
    // Compatible with like, or with the screen when like is null.
    DibSurface(int32_t width, int32_t height, HDC like = nullptr);
    ~DibSurface();
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    explicit operator bool() const { return memoryDc && dib; }
    HDC dc() const { return memoryDc; }
    HBITMAP bitmap() const { return dib; }
    int32_t width() const { return w; }
    int32_t height() const { return h; }
    // 0x00RRGGBB in the low bytes, row by row from the top; valid once GDI has
    // flushed (copyFrom does), null when the surface could not be made.
    uint32_t* pixels() const { return bits; }
    // The block of source whose top-left corner is (x, y), over all of this surface.
    bool copyFrom(HDC source, int32_t x, int32_t y);

private:
    int32_t w;
    int32_t h;
    HDC memoryDc = nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ savedBitmap = nullptr;
    uint32_t* bits = nullptr;
};
