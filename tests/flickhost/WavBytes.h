// WAV file images built byte by byte for the tests, independently of the
// reader under test: any format, and deliberately broken ones.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

struct WavFormat {
    uint16_t tag = 1; // 1 PCM, 3 float
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    int blockAlign = -1; // -1: channels * bits / 8
    int fmtSize = 16;
    bool extensible = false;
    uint16_t subformat = 1;
};

struct WavLayout {
    bool withFmt = true;
    bool withData = true;
    int claimedDataSize = -1; // -1: the real size
};

std::vector<uint8_t> wavBytes(const WavFormat& format, const std::vector<uint8_t>& data, WavLayout layout = {});

// Interleaved samples as little-endian integers of `bytes` bytes each.
std::vector<uint8_t> pcmSamples(const std::vector<int32_t>& values, int bytes);
std::vector<uint8_t> floatSamples(const std::vector<float>& values);
