/*
 * Reads and writes 32-bit float WAV files, converting between the file's interleaved samples and
 * one row per channel. load walks the chunks in file order and returns at the first data chunk,
 * which must come after the format chunk. save builds the complete file in memory, with a fixed
 * header of 44 bytes, and writes it in one go. Samples are copied as raw bytes, so both directions
 * expect a little-endian machine.
 */
#include "WavFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 255));
}

void put16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 255));
    out.push_back(static_cast<char>(v >> 8));
}

// load accepts either of these two format tags; save writes this one.
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

} // namespace

std::string WavFile::load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
        return path + ": not a WAV file";
    bool haveFormat = false;
    // Starts after the 12 bytes of RIFF, size and WAVE. The condition makes sure that a whole
    // 8-byte chunk header is left to read.
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const unsigned char* chunk = b.data() + pos;
        const size_t size = le32(chunk + 4);
        if (pos + 8 + size > b.size())
            return path + ": truncated chunk";
        if (!std::memcmp(chunk, "fmt ", 4) && size >= 16) {
            const uint16_t format = le16(chunk + 8);
            // channels and sampleRate are overwritten here, so they may have changed even when
            // load returns an error.
            channels = le16(chunk + 10);
            sampleRate = static_cast<int>(le32(chunk + 12));
            const uint16_t bits = le16(chunk + 22);
            if ((format != kFormatFloat && format != kFormatExtensible) || bits != 32 || channels < 1)
                return path + ": not 32-bit float samples";
            haveFormat = true;
        } else if (!std::memcmp(chunk, "data", 4)) {
            // The channel count is the divisor below and is known only from the format chunk.
            if (!haveFormat)
                return path + ": data before format";
            // An incomplete last frame is dropped: 20 bytes of stereo give 2 frames and leave 4
            // bytes unread.
            const size_t frameCount = size / (4u * static_cast<size_t>(channels));
            samples.assign(static_cast<size_t>(channels), std::vector<float>(frameCount));
            // Sample ch of frame i lies 4 * (i * channels + ch) bytes into the data; in stereo,
            // frame 3 of the right channel is at byte 28.
            for (size_t i = 0; i < frameCount; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    std::memcpy(&samples[static_cast<size_t>(ch)][i], chunk + 8 + 4 * (i * channels + ch), 4);
            return {};
        }
        // Chunks of odd size are followed by a padding byte: one of 5 bytes advances pos by 14.
        pos += 8 + size + (size & 1);
    }
    return path + ": no data chunk";
}

// frames() looks at the first row alone, so the other rows must be at least as long, and there
// must be a row for each of the channels.
std::string WavFile::save(const std::string& path) const
{
    const uint32_t dataBytes = static_cast<uint32_t>(4u * channels * frames());
    std::string out = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. A stereo file of 1000 frames gets 8036.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, kFormatFloat);
    put16(out, static_cast<uint16_t>(channels));
    put32(out, static_cast<uint32_t>(sampleRate));
    // Bytes per second, for example 352800 for stereo at 44100; the next field is the bytes per
    // frame, 8 for stereo.
    put32(out, static_cast<uint32_t>(sampleRate * channels * 4));
    put16(out, static_cast<uint16_t>(channels * 4));
    put16(out, 32);
    out += "data";
    put32(out, dataBytes);
    for (int i = 0; i < frames(); ++i)
        for (int ch = 0; ch < channels; ++ch) {
            char bytes[4];
            std::memcpy(bytes, &samples[static_cast<size_t>(ch)][static_cast<size_t>(i)], 4);
            out.append(bytes, 4);
        }
    std::ofstream file(path, std::ios::binary);
    file << out;
    // A file that could not be opened is caught here too, since writing to a failed stream leaves
    // it failed.
    return file ? std::string() : path + ": cannot write";
}
