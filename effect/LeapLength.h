#pragma once

#include <cstdint>

// The one formula from the leap parameter to the leap length in frames, shared by
// the audio path, the host's texts and the editor's text so that they agree.
// 1..81 for values within 0..1; at least 1 for any input, NaN included.
int32_t leapLength(float value) noexcept;
