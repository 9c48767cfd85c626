/*
 * Builds the repeating gain pattern: ones first, then the flip gain at each multiple of the
 * period.
 */
#include "GainPattern.h"

#include <cstdint>

// Period 0 matches no valid flipPeriod, so the first gains() call fills the storage.
GainPattern::GainPattern()
    : storage{},
      firstValue(static_cast<int32_t>((32 - reinterpret_cast<uintptr_t>(storage) % 32) % 32 / sizeof(float))),
      period(0),
      gainBits(0)
{
}

void GainPattern::fill(int32_t flipPeriod, float gain)
{
    float* v = values();
    for (int32_t j = 0; j < kValues; ++j)
        v[j] = 1.0f;
    for (int32_t j = 0; j < kValues; j += flipPeriod)
        v[j] = gain;
    period = flipPeriod;
    gainBits = bitsOf(gain);
}
