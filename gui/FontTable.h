// The toolkit's fonts, indexed by FontId: face, default size and weight rule.
#pragma once

#include "GuiTypes.h"

#include <windows.h>

#include <cstdint>

struct FontSpec {
    const char* face;
    int32_t defaultSize; // pixels
    bool alwaysBold;
    BYTE pitchAndFamily;
};

constexpr FontSpec kFontTable[] = {
    {"Arial", 12, true, VARIABLE_PITCH | FF_SWISS},   // fontArial12Bold
    {"Arial", 18, false, VARIABLE_PITCH | FF_SWISS},  // fontArial18
    {"Arial", 14, false, VARIABLE_PITCH | FF_SWISS},  // fontArial14
    {"Arial", 12, false, VARIABLE_PITCH | FF_SWISS},  // fontArial12
    {"Arial", 11, false, VARIABLE_PITCH | FF_SWISS},  // fontArial11
    {"Arial", 10, false, VARIABLE_PITCH | FF_SWISS},  // fontArial10
    {"Arial", 9, false, VARIABLE_PITCH | FF_SWISS},   // fontArial9
    {"Symbol", 13, false, DEFAULT_PITCH | FF_DECORATIVE}, // fontSymbol13
};

constexpr int32_t kFontCount = static_cast<int32_t>(sizeof kFontTable / sizeof kFontTable[0]);
static_assert(kFontCount == fontSymbol13 + 1, "one table row per FontId");

// Numbers outside the table mean font 0.
constexpr FontId validFontId(int32_t id) { return id < 0 || id >= kFontCount ? fontArial12Bold : FontId(id); }
