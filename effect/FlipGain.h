// The gain of a flipped frame: (0.5 - polarize) x 2, from +1 through 0 to -1.
#pragma once

// Worked out in double and rounded to float, as the signal path uses it; a NaN
// or overflowing polarize from a host mutes the flipped frames instead of
// poisoning the stream.
float flipGainOf(float polarize) noexcept;
