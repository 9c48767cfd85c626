// Pixel values of a TrueColor visual from 8-bit red, green and blue, and back.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

class PixelFormat {
public:
    explicit PixelFormat(const Visual* visual);

    unsigned long pixelOf(uint32_t rgb) const;
    unsigned long pixelOf(uint8_t red, uint8_t green, uint8_t blue) const;
    // Whether pixels are 0x00RRGGBB already, so rows can be copied as they are.
    bool isPlainRgb() const { return plain; }

private:
    struct Channel {
        int shift = 0;
        int bits = 0;
        unsigned long place(uint8_t value) const;
    };
    static Channel channelOf(unsigned long mask);

    Channel red;
    Channel green;
    Channel blue;
    bool plain;
};
