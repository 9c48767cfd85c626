// Input for the validator's processing checks: stretches of noise, a sine,
// silence, full scale, DC and single impulses, in a seeded random order, all
// finite and within -1 to 1.
#pragma once

#include <cstdint>
#include <vector>

class TestSignal {
public:
    static std::vector<std::vector<float>> make(int channels, size_t frames, double sampleRate, uint32_t seed);
};
