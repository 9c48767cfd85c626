#include "ParameterText.h"

#include "LeapLength.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr int kDisplayTextSize = 256;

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
} // namespace

void leapToText(float value, char* text)
{
    const int32_t length = leapLength(value);
    if (length == 1)
        std::snprintf(text, kDisplayTextSize, "1 sample");
    else
        std::snprintf(text, kDisplayTextSize, "%d samples", static_cast<int>(length));
}

// 1000, not 100: the display reads 0 % to 1000 % over the fader's travel.
void polarizeToText(float value, char* text)
{
    std::snprintf(text, kDisplayTextSize, "%ld %%", permille(value));
}
