/*
 * Computes the test images' pixels from their coordinates, so a test can work out the colour to
 * expect at a position without reading any image.
 */
#include "GuiArt.h"

namespace art {

Colour picture(int32_t x, int32_t y)
{
    // The near-whites are tested before the pattern because (60 + 2 * 47) % 7 is 0, so the pixel
    // at x = 60 would otherwise come out plain white.
    if (y == 47 && x == 60)
        return Colour{254, 255, 255, 0};
    if (y == 47 && x == 61)
        return Colour{255, 254, 255, 0};
    if (y == 47 && x == 62)
        return Colour{255, 255, 254, 0};
    if ((x + 2 * y) % 7 == 0)
        return colourWhite;
    return Colour{static_cast<uint8_t>(3 * x + 1), static_cast<uint8_t>(5 * y + 1), 77, 0};
}

Colour allWhite(int32_t, int32_t) { return colourWhite; }

Colour noWhite(int32_t x, int32_t y)
{
    return Colour{static_cast<uint8_t>(4 * x + 3), static_cast<uint8_t>(7 * y + 2), 200, 0};
}

Colour handle(int32_t x, int32_t y)
{
    if (y < 4 || (20 <= x && x < 25 && 100 <= y && y < 110))
        return colourWhite;
    return Colour{240, static_cast<uint8_t>(y), static_cast<uint8_t>(8 + 2 * x), 0};
}

bool isKey(Colour c) { return c.sameRgb(colourTransparentKey); }

} // namespace art
