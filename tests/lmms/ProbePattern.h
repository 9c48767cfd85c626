// The picture that the probe plug-in paints as its editor. Neighbouring pixels
// differ in every channel, so a shifted or scaled screenshot cannot match.
#pragma once

#include <cstdint>

constexpr int kProbeWidth = 417;
constexpr int kProbeHeight = 403;

// 0xRRGGBB of the pixel at (x, y) of the probe's editor.
constexpr uint32_t probePixel(int x, int y)
{
    const uint32_t r = static_cast<uint32_t>(x * 7 + y * 3) & 255u;
    const uint32_t g = static_cast<uint32_t>(y * 5 + x * 11) & 255u;
    const uint32_t b = static_cast<uint32_t>((x ^ y) * 13) & 255u;
    return r << 16 | g << 8 | b;
}
