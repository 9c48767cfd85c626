// The gain of a flipped frame: (0.5 - polarize) x 2, from +1 through 0 to -1.
#pragma once

// Worked out in double and rounded to float, as the signal path uses it. A NaN
// polarize from a host mutes the flipped frames instead of poisoning the
// stream; one below 0 or above 1 counts as 0 or 1.
float flipGainOf(float polarize) noexcept;
