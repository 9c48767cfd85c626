// Audio in memory: one vector of 32-bit float samples per channel, all of the
// same length, and the sample rate they were recorded at.
#pragma once

#include <cstddef>
#include <vector>

struct AudioData {
    int sampleRate = 44100;
    std::vector<std::vector<float>> channels;

    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};
