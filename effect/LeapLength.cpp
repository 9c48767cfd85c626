#include "LeapLength.h"

#include <cmath>
#include <limits>

int32_t leapLength(float value) noexcept
{
    // pow of a negative base is an invalid operation, which traps in hosts that
    // unmask FPU exceptions; NaN fails the test too. Both mean the shortest leap.
    if (!(value >= 0.0f))
        return 1;
    const double t = std::pow(static_cast<double>(value), 1.5) * -80.0;
    // 1 - t must stay a positive int32; beyond that the length saturates.
    constexpr double lowest = 1.0 - std::numeric_limits<int32_t>::max();
    if (!(t > lowest))
        return std::numeric_limits<int32_t>::max();
    return 1 - static_cast<int32_t>(t);
}
