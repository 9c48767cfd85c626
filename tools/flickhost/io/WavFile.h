// RIFF WAVE files. Reads 16- and 24-bit PCM and 32-bit float, plain or
// WAVE_FORMAT_EXTENSIBLE, mono or stereo; writes 32-bit float. PCM becomes
// float by dividing by 2^15 or 2^23, which is exact.
#pragma once

#include "tools/flickhost/host/AudioData.h"

#include <cstdint>
#include <string>
#include <vector>

class WavFile {
public:
    // False with "malformed WAV: ..." or "unsupported WAV: ..." in error.
    static bool parse(const std::vector<uint8_t>& bytes, AudioData& audio, std::string& error);
    static bool read(const std::string& path, AudioData& audio, std::string& error);

    // 32-bit float; WAVE_FORMAT_EXTENSIBLE above two channels.
    static bool encodeFloat(const AudioData& audio, std::vector<uint8_t>& bytes, std::string& error);
    // All or nothing, through a temporary file.
    static bool writeFloat(const std::string& path, const AudioData& audio, std::string& error);
};
