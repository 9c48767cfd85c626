#include "ParameterText.h"

#include "BoundedText.h"
#include "FlipGain.h"
#include "LeapLength.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {
// value x 1000 truncated toward zero; NaN and values beyond the long range
// would make the conversion undefined, so they are pinned first.
long permille(float value)
{
    const double n = static_cast<double>(value) * 1000.0;
    if (std::isnan(n))
        return 0;
    constexpr double limit = 2147483647.0;
    if (n >= limit)
        return 2147483647L;
    if (n <= -limit)
        return -2147483647L;
    return static_cast<long>(n);
}

// Formats in full, then keeps what fits a parameter text.
template <typename T> void formatBounded(char* text, const char* format, T value)
{
    char full[64];
    std::snprintf(full, sizeof full, format, value);
    copyText(text, kParamTextSize, full);
}
} // namespace

void leapLabel(float value, char* text)
{
    copyText(text, kParamTextSize, leapLength(value) == 1 ? "sample " : "samples");
}

void leapDisplay(float value, char* text) { formatBounded(text, "%ld", static_cast<long>(leapLength(value))); }

void polarizeLabel(float, char* text) { copyText(text, kParamTextSize, "amount"); }

void polarizeDisplay(float value, char* text) { formatBounded(text, "%.3f", static_cast<double>(value)); }

void implodeLabel(float, char* text) { copyText(text, kParamTextSize, "      "); }

void implodeDisplay(float value, char* text) { copyText(text, kParamTextSize, value > 0.5f ? "yes" : "no"); }

void leapToText(float value, char* text)
{
    const int32_t length = leapLength(value);
    if (length == 1)
        std::snprintf(text, kEditorTextSize, "1 sample");
    else
        std::snprintf(text, kEditorTextSize, "%d samples", static_cast<int>(length));
}

// 1000, not 100: the display reads 0 % to 1000 % over the fader's travel.
void polarizeToText(float value, char* text) { std::snprintf(text, kEditorTextSize, "%ld %%", permille(value)); }

void flipGainText(float value, char* text)
{
    const float gain = flipGainOf(value);
    if (gain == 0.0f)
        std::snprintf(text, kEditorTextSize, "silent");
    else
        std::snprintf(text, kEditorTextSize, "gain %+g", static_cast<double>(gain));
}
