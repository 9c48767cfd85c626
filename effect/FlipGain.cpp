#include "FlipGain.h"

#include <cmath>

float flipGainOf(float polarize) noexcept
{
    const float gain = static_cast<float>((0.5 - static_cast<double>(polarize)) * 2.0);
    return std::isfinite(gain) ? gain : 0.0f;
}
