#include "GainPattern.h"

#include "FloatBits.h"

GainPattern::GainPattern() : values{}, period(0), gainBits(0) {}

const float* GainPattern::gains(int32_t first, int32_t flipPeriod, float gain)
{
    if (flipPeriod < 1 || flipPeriod > kMaxPeriod || first < 0 || first >= flipPeriod)
        return nullptr;
    if (flipPeriod != period || bitsOf(gain) != gainBits)
        fill(flipPeriod, gain);
    // values[j] flips where j is a multiple of the period; 0 <= first < period.
    return values + (first == 0 ? 0 : flipPeriod - first);
}

void GainPattern::fill(int32_t flipPeriod, float gain)
{
    for (float& value : values)
        value = 1.0f;
    for (int32_t j = 0; j < kChunk + kMaxPeriod; j += flipPeriod)
        values[j] = gain;
    period = flipPeriod;
    gainBits = bitsOf(gain);
}
