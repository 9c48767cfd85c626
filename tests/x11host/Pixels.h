// An RGB picture, row 0 at the top: a window read back from the server, a PNG
// from flickhost, the artwork's bitmap, or text drawn for comparison.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

// Half-open rectangle in picture pixels.
struct Area {
    int left, top, right, bottom;
    bool contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
};

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    bool empty() const { return pixels.empty(); }
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    Rgb& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    Pixels crop(const Area& a) const;
};

// The window's pixels as the server holds them (XGetImage); empty on failure.
Pixels grabWindow(Display* display, Window window);
// PNG and BMP through stb; empty when unreadable.
Pixels readImage(const std::string& path);
bool writePng(const std::string& path, const Pixels& picture);

// "" when a and b agree on every pixel outside the areas left out (and only
// inside only, when given), else the first difference and how many differ.
std::string difference(const Pixels& a, const Pixels& b, const std::vector<Area>& leftOut = {},
                       const Area* only = nullptr);
