#include "FlipGain.h"

#include <cmath>

float flipGainOf(float polarize) noexcept
{
    if (std::isnan(polarize))
        return 0.0f;
    // Beyond its range polarize acts as its nearer end, so that the gain stays
    // within -1 to +1 and no finite sample can leave the float range.
    const double value = std::fmin(std::fmax(static_cast<double>(polarize), 0.0), 1.0);
    return static_cast<float>((0.5 - value) * 2.0);
}
