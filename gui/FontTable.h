// The toolkit's fonts, indexed by FontId: face, default size and weight rule.
#pragma once

#include "GuiTypes.h"

#include <cstdint>

struct FontSpec {
    const char* face;
    int32_t defaultSize; // pixels
    bool alwaysBold;
    // Swiss with variable pitch, or decorative with the default pitch.
    bool decorative;
};

constexpr FontSpec kFontTable[] = {
    {"Arial", 12, true, false}, // fontArial12Bold
    {"Arial", 18, false, false}, // fontArial18
    {"Arial", 14, false, false}, // fontArial14
    {"Arial", 12, false, false}, // fontArial12
    {"Arial", 11, false, false}, // fontArial11
    {"Arial", 10, false, false}, // fontArial10
    {"Arial", 9, false, false}, // fontArial9
    {"Symbol", 13, false, true}, // fontSymbol13
};

constexpr int32_t kFontCount = static_cast<int32_t>(sizeof kFontTable / sizeof kFontTable[0]);
static_assert(kFontCount == fontSymbol13 + 1, "one table row per FontId");

// Numbers outside the table mean font 0.
constexpr FontId validFontId(int32_t id) { return id < 0 || id >= kFontCount ? fontArial12Bold : FontId(id); }
