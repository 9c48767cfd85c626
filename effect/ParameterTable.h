// Every fixed fact about a parameter, one row each, in index order. The VST 2
// effect's queries, the editor and the LV2 description all read these rows, so
// they cannot drift apart.
#pragma once

#include "ParameterText.h"
#include "Parameters.h"

#include <array>

struct ParameterInfo {
    ParameterIndex index;
    // As VST hosts show it, padding included.
    const char* name;
    // Stable identifier (the LV2 port symbol): hosts store it in sessions.
    const char* symbol;
    float defaultValue;
    float minimum;
    float maximum;
    // A switch: on when the value is above 0.5.
    bool toggle;
    ParameterTextFn label;
    ParameterTextFn display;
    // The editor display's text; null where the editor shows none.
    ParameterTextFn editorText;
    // What a Control-click on the editor's control restores.
    float resetValue;
};

inline constexpr std::array<ParameterInfo, kNumParams> kParameters{{
    // 0x3DB851EC: the leap fader's reset is not its default.
    {kLeap, "  leap  ", "leap", 0.0f, 0.0f, 1.0f, false, leapLabel, leapDisplay, leapToText, 0.09f},
    {kPolarize, "polarize", "polarize", 0.5f, 0.0f, 1.0f, false, polarizeLabel, polarizeDisplay, polarizeToText,
     0.5f},
    {kImplode, "implode", "implode", 0.0f, 0.0f, 1.0f, true, implodeLabel, implodeDisplay, nullptr, 0.0f},
}};

constexpr bool rowsInIndexOrder()
{
    for (int i = 0; i < kNumParams; ++i)
        if (kParameters[static_cast<size_t>(i)].index != i)
            return false;
    return true;
}
static_assert(rowsInIndexOrder(), "each row sits at its parameter's index");

// The row of a valid index; null for any other.
constexpr const ParameterInfo* parameterInfo(int32_t index)
{
    return index >= 0 && index < kNumParams ? &kParameters[static_cast<size_t>(index)] : nullptr;
}
