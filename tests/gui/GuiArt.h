// The pictures of GuiTest.rc: their resource ids, sizes and the colour of every
// pixel (art/make-bitmaps.py draws the same).
#pragma once

#include "gui/GuiTypes.h"

#include <cstdint>

namespace art {

struct Picture {
    int32_t id;
    int32_t width;
    int32_t height;
    Colour (*pixel)(int32_t x, int32_t y);
};

Colour picture(int32_t x, int32_t y); // white where (x + 2y) % 7 == 0, three near-whites in row 47
Colour allWhite(int32_t x, int32_t y);
Colour noWhite(int32_t x, int32_t y);
Colour handle(int32_t x, int32_t y); // white rows 0..3 and a 5 x 10 hole

constexpr Picture kPicture{128, 64, 48, picture};
constexpr Picture kAllWhite{129, 20, 12, allWhite};
constexpr Picture kNoWhite{130, 40, 30, noWhite};
constexpr Picture kHandle{131, 45, 189, handle};
// No picture has this number.
constexpr int32_t kMissingId = 999;

bool isKey(Colour c);

} // namespace art
