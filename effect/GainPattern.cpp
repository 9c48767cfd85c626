#include "GainPattern.h"

GainPattern::GainPattern() : values{}, period(0), gainBits(0) {}

void GainPattern::fill(int32_t flipPeriod, float gain)
{
    for (float& value : values)
        value = 1.0f;
    for (int32_t j = 0; j < kChunk + kMaxPeriod; j += flipPeriod)
        values[j] = gain;
    period = flipPeriod;
    gainBits = bitsOf(gain);
}
