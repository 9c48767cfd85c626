/*
 * Builds WAV files in memory, including malformed ones, for tests to write to disk. Sample bytes
 * come from pcmSamples or floatSamples, and wavBytes wraps them in chunks. The layout can leave
 * chunks out or claim a false data size.
 */
#include "WavBytes.h"

#include <cstring>

namespace {

// Writes the lowest byte first, as WAV requires: 44100 in four bytes gives 44 AC 00 00.
void put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A claimed size of 0 or more replaces the true one in the header only. The pad byte is not
// counted: a body of 3 bytes says 3 but takes 4.
void chunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body, int claimed = -1)
{
    out.insert(out.end(), tag, tag + 4);
    put(out, claimed >= 0 ? static_cast<uint32_t>(claimed) : static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2)
        out.push_back(0);
}

std::vector<uint8_t> formatChunk(const WavFormat& f)
{
    std::vector<uint8_t> body;
    // Derived unless set: 2 channels of 16 bits give 4.
    const int align = f.blockAlign >= 0 ? f.blockAlign : f.channels * f.bits / 8;
    put(body, f.extensible ? 0xFFFE : f.tag, 2);
    put(body, f.channels, 2);
    put(body, f.rate, 4);
    put(body, f.rate * static_cast<uint32_t>(align), 4);
    put(body, static_cast<uint32_t>(align), 2);
    put(body, f.bits, 2);
    if (f.extensible) {
        put(body, 22, 2);
        put(body, f.bits, 2);
        put(body, 3, 4);
        put(body, f.subformat, 2);
        const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        body.insert(body.end(), tail, tail + 14);
    }
    // Pads with zeros or cuts to the wanted size.
    body.resize(static_cast<size_t>(f.extensible ? 40 : f.fmtSize), 0);
    return body;
}

} // namespace

std::vector<uint8_t> wavBytes(const WavFormat& format, const std::vector<uint8_t>& data, WavLayout layout)
{
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    chunk(body, "LIST", {'o', 'd', 'd'}); // an odd-sized chunk a reader must skip, pad byte and all
    if (layout.withFmt)
        chunk(body, "fmt ", formatChunk(format));
    if (layout.withData)
        chunk(body, "data", data, layout.claimedDataSize);
    std::vector<uint8_t> file;
    chunk(file, "RIFF", body);
    return file;
}

std::vector<uint8_t> pcmSamples(const std::vector<int32_t>& values, int bytes)
{
    std::vector<uint8_t> data;
    // Keeps the low bytes of the two's complement: -100 in two bytes is 9C FF.
    for (int32_t v : values)
        put(data, static_cast<uint32_t>(v), bytes);
    return data;
}

std::vector<uint8_t> floatSamples(const std::vector<float>& values)
{
    std::vector<uint8_t> data(values.size() * 4);
    std::memcpy(data.data(), values.data(), data.size());
    return data;
}
