// Every fixed fact about a parameter, one row each, in index order. The VST 2
// effect's queries, the editor and the LV2 description all read these rows, so
// they cannot drift apart.
#pragma once

#include "ParameterText.h"
#include "ParameterValues.h"
#include "Parameters.h"

#include <array>

// A few values of a parameter that hosts show by name.
struct ScalePoints {
    static constexpr int kMaxPoints = 8;
    int count;
    float values[kMaxPoints];
};

struct ParameterInfo {
    ParameterIndex index;
    // Where every format and the engine keep and read this parameter's value.
    std::atomic<float> ParameterValues::*value;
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
    // For hosts that describe a control in words (the LV2 comment).
    const char* comment;
    // The values that a generic host panel labels, and the words it shows there.
    ScalePoints scalePoints;
    ParameterTextFn pointLabel;
};

// One row per parameter, laid out by hand so that a row reads as one.
// clang-format off
inline constexpr std::array<ParameterInfo, kNumParams> kParameters{{
    // 0x3DB851EC: the leap fader's reset is not its default.
    {kLeap, &ParameterValues::leap, "  leap  ", "leap", 0.0f, 0.0f, 1.0f, false, leapLabel, leapDisplay, leapToText,
     0.09f,
     "Frames between two flips: 1 + floor(80 x v^1.5), so 1 to 81 samples. A change takes effect at the next flip.",
     // Generic panels print each label at its place: three leave room for words.
     {3, {0.0f, 0.5f, 1.0f}}, leapToText},
    {kPolarize, &ParameterValues::polarize, "polarize", "polarize", 0.5f, 0.0f, 1.0f, false, polarizeLabel,
     polarizeDisplay, polarizeToText, 0.5f,
     "Gain of the flipped frame: (0.5 - v) x 2, so +1 at 0, silence at 0.5 and -1 at 1.",
     {5, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}}, flipGainText},
    {kImplode, &ParameterValues::implode, "implode", "implode", 0.0f, 0.0f, 1.0f, true, implodeLabel, implodeDisplay,
     nullptr, 0.0f, "The fold: on above 0.5.", {2, {0.0f, 1.0f}}, implodeDisplay},
}};
// clang-format on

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
