// 32-bit float WAV files, as LMMS writes them with -a and reads them in a
// sample track. Chunks other than "fmt " and "data" are skipped.
#pragma once

#include <string>
#include <vector>

class WavFile {
public:
    int channels = 0;
    int sampleRate = 0;
    // One row per channel.
    std::vector<std::vector<float>> samples;

    int frames() const { return samples.empty() ? 0 : static_cast<int>(samples[0].size()); }

    // Empty error text on success.
    std::string load(const std::string& path);
    std::string save(const std::string& path) const;
};
