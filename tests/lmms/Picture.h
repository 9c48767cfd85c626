// An RGB picture read from a Windows bitmap file (the editor's artwork) or from
// an X window dump (xwd), so that the two can be compared pixel for pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Picture {
public:
    int width = 0;
    int height = 0;
    // 0xRRGGBB, rows top to bottom.
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Empty error text on success.
    std::string loadBmp(const std::string& path);
    std::string loadXwd(const std::string& path);
};
