/*
 * Converts between WAV bytes and planar float channels. Reading goes from read to parse, which
 * walks the chunks, has parseFormat and checkFormat vet the format, and then decodes each sample
 * with sampleAt. Writing goes from writeFloat through encodeFloat, which builds the complete file
 * in memory, to AtomicFile. Numbers are assembled and split byte by byte in little-endian order,
 * so the host's alignment and byte order do not matter for them.
 */
#include "WavFile.h"

#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Bytes 2 to 15 of the KSDATAFORMAT_SUBTYPE GUIDs; bytes 0 and 1 hold the format tag.
constexpr uint8_t kSubtypeTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// tag must have at least four characters; no terminator is written.
void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

// Only extracts the fields; whether they make sense is left to checkFormat. p must have size
// readable bytes, which parse has established.
bool parseFormat(const uint8_t* p, uint32_t size, Format& format, std::string& error)
{
    if (size < 16) {
        error = "malformed WAV: fmt chunk of " + std::to_string(size) + " bytes (at least 16 needed)";
        return false;
    }
    format.tag = u16(p);
    format.channels = u16(p + 2);
    format.sampleRate = u32(p + 4);
    format.blockAlign = u16(p + 12);
    format.bits = u16(p + 14);
    if (format.tag == kFormatExtensible) {
        // The subformat GUID takes bytes 24 to 39, hence the 40.
        if (size < 40) {
            error = "malformed WAV: extensible fmt chunk of " + std::to_string(size) + " bytes (40 needed)";
            return false;
        }
        if (std::memcmp(p + 26, kSubtypeTail, sizeof kSubtypeTail) != 0) {
            error = "unsupported WAV: extensible format with an unknown subformat";
            return false;
        }
        // The real tag replaces the extensible marker, so later code treats such a file like a
        // plain PCM or float one.
        format.tag = u16(p + 24);
    }
    return true;
}

// parse relies on this before it divides by blockAlign: a format that passes has one or two
// channels and a block align that is not zero.
bool checkFormat(const Format& format, std::string& error)
{
    // The upper limit on the rate keeps the later cast to int from turning it negative.
    if (format.channels == 0 || format.sampleRate == 0 || format.sampleRate > 0x7FFFFFFF) {
        error = "malformed WAV: " + std::to_string(format.channels) + " channels at " +
                std::to_string(format.sampleRate) + " Hz";
        return false;
    }
    const bool pcm = format.tag == kFormatPcm && (format.bits == 16 || format.bits == 24);
    const bool flt = format.tag == kFormatFloat && format.bits == 32;
    if (!pcm && !flt) {
        error = "unsupported WAV: format " + std::to_string(format.tag) + " with " + std::to_string(format.bits) +
                " bits per sample (flickhost reads 16- and 24-bit PCM and 32-bit float)";
        return false;
    }
    // Frames must be packed without padding: 24-bit stereo needs 2 * 3 = 6 bytes. sampleAt's
    // offsets depend on this.
    if (format.blockAlign != format.channels * (format.bits / 8)) {
        error = "malformed WAV: block align " + std::to_string(format.blockAlign) + " does not match " +
                std::to_string(format.channels) + " channels of " + std::to_string(format.bits) + " bits";
        return false;
    }
    if (format.channels > 2) {
        error = "unsupported WAV: " + std::to_string(format.channels) +
                " channels (flickhost reads mono and stereo files)";
        return false;
    }
    return true;
}

// Expects a format that checkFormat accepted; anything that is neither float nor 16-bit is read as
// 24-bit. Float samples pass through unscaled and unclamped.
float sampleAt(const uint8_t* p, const Format& format)
{
    if (format.tag == kFormatFloat) {
        float value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    // The cast to int16_t restores the sign: 0x8000 becomes -32768 and so -1.0, while 0x7FFF ends
    // just below 1.0.
    if (format.bits == 16)
        return static_cast<float>(static_cast<int16_t>(u16(p))) / 32768.0f;
    // The three bytes go into the top of the word so that the shift back down extends the sign:
    // bytes 00 00 80 form 0x80000000, which becomes -8388608 and so -1.0.
    const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                               static_cast<uint32_t>(p[2]) << 24) >>
                          8;
    return static_cast<float>(value) / 8388608.0f;
}

} // namespace

// audio is written only after every check has passed, so a refused file leaves it unchanged. The
// size field in the RIFF header is not consulted; the length of bytes sets the limit.
bool WavFile::parse(const std::vector<uint8_t>& bytes, AudioData& audio, std::string& error)
{
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "malformed WAV: no RIFF WAVE header";
        return false;
    }
    Format format;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    size_t offset = 12;
    // Fewer than 8 leftover bytes cannot hold a chunk header and are ignored.
    while (offset + 8 <= size) {
        const uint8_t* chunk = bytes.data() + offset;
        const uint32_t chunkSize = u32(chunk + 4);
        // Comparing the claimed size with what is left, rather than adding it to offset, avoids an
        // overflow where size_t has 32 bits.
        const size_t available = size - offset - 8;
        const bool isData = std::memcmp(chunk, "data", 4) == 0;
        if (chunkSize > available) {
            error = std::string("malformed WAV: ") + (isData ? "data" : "a") + " chunk claims " +
                    std::to_string(chunkSize) + " bytes, only " + std::to_string(available) + " follow";
            return false;
        }
        // A later fmt chunk replaces an earlier one, whereas only the first data chunk counts.
        // Other chunks are skipped.
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (!parseFormat(chunk + 8, chunkSize, format, error))
                return false;
            haveFormat = true;
        } else if (isData && !data) {
            data = chunk + 8;
            dataSize = chunkSize;
        }
        // Chunks are padded to an even length, so one of 3 bytes advances by 8 + 3 + 1 = 12. If
        // the last pad byte is absent, offset ends one past size and the loop stops.
        offset += 8 + static_cast<size_t>(chunkSize) + (chunkSize & 1);
    }
    if (!haveFormat) {
        error = "malformed WAV: no fmt chunk";
        return false;
    }
    if (!data) {
        error = "malformed WAV: no data chunk";
        return false;
    }
    // Checked after the loop, so a data chunk may come before the fmt chunk.
    if (!checkFormat(format, error))
        return false;
    if (dataSize % format.blockAlign != 0) {
        error = "malformed WAV: data of " + std::to_string(dataSize) + " bytes is not a whole number of " +
                std::to_string(format.blockAlign) + "-byte frames";
        return false;
    }
    // For example, 1200 data bytes of 24-bit stereo make 1200 / 6 = 200 frames. An empty data
    // chunk gives channels of length zero and still succeeds.
    const size_t frames = dataSize / format.blockAlign;
    const size_t bytesPerSample = format.bits / 8;
    audio.sampleRate = static_cast<int>(format.sampleRate);
    audio.channels.assign(format.channels, std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i)
        for (size_t ch = 0; ch < format.channels; ++ch)
            audio.channels[ch][i] = sampleAt(data + i * format.blockAlign + ch * bytesPerSample, format);
    return true;
}

bool WavFile::read(const std::string& path, AudioData& audio, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // parse knows no file name, so the path is put in front of its message here.
    if (!parse(bytes, audio, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Every channel must hold at least audio.frames() samples, as the copy loop does not check. Once
// the channel count and the size pass, nothing further is refused.
bool WavFile::encodeFloat(const AudioData& audio, std::vector<uint8_t>& bytes, std::string& error)
{
    const size_t channels = audio.channels.size();
    const size_t frames = audio.frames();
    // The channel count is stored in a 16-bit field.
    if (channels == 0 || channels > 0xFFFF) {
        error = "cannot write a WAV file with " + std::to_string(channels) + " channels";
        return false;
    }
    const bool extensible = channels > 2;
    // The plain form is 16 bytes plus a 2-byte extension size of zero; the extensible form adds 22
    // bytes to that, giving 40.
    const uint32_t formatSize = extensible ? 40 : 18;
    // Worked out in 64 bits so that the product cannot wrap before the limit is tested where
    // size_t has 32.
    const unsigned long long dataSize = static_cast<unsigned long long>(frames) * channels * 4;
    // The headers take at most 80 bytes (12 + 48 + 12 + 8), so the RIFF size below still fits its
    // 32 bits.
    if (dataSize > 0xFFFFFF00ull - 80) {
        error = "the output is too large for a WAV file";
        return false;
    }
    bytes.clear();
    bytes.reserve(static_cast<size_t>(dataSize) + 80);
    putTag(bytes, "RIFF");
    // Counts what follows this field: WAVE, the fmt chunk, the 12-byte fact chunk, the data header
    // and the samples. For 100 stereo frames that is 4 + 8 + 18 + 12 + 8 + 800 = 850, in a file of
    // 858 bytes.
    put32(bytes, static_cast<uint32_t>(4 + 8 + formatSize + 12 + 8 + dataSize));
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    put32(bytes, formatSize);
    put16(bytes, extensible ? kFormatExtensible : kFormatFloat);
    put16(bytes, static_cast<uint32_t>(channels));
    put32(bytes, static_cast<uint32_t>(audio.sampleRate));
    // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 4 = 352800.
    put32(bytes, static_cast<uint32_t>(audio.sampleRate * channels * 4));
    put16(bytes, static_cast<uint32_t>(channels * 4));
    put16(bytes, 32);
    put16(bytes, extensible ? 22 : 0);
    if (extensible) {
        // The 22 extension bytes are the valid bits (2), a channel mask of 0 that assigns no
        // speakers (4), and the subformat GUID (16), which starts with the float tag.
        put16(bytes, 32);
        put32(bytes, 0);
        put16(bytes, kFormatFloat);
        bytes.insert(bytes.end(), std::begin(kSubtypeTail), std::end(kSubtypeTail));
    }
    // Float files carry the frame count in a fact chunk.
    putTag(bytes, "fact");
    put32(bytes, 4);
    put32(bytes, static_cast<uint32_t>(frames));
    putTag(bytes, "data");
    // dataSize is a multiple of 4, so no pad byte has to follow the samples.
    put32(bytes, static_cast<uint32_t>(dataSize));
    // Interleaves the channels frame by frame. The bit patterns are copied as they are, so values
    // beyond 1.0 are not clipped.
    for (size_t i = 0; i < frames; ++i) {
        for (size_t ch = 0; ch < channels; ++ch) {
            uint32_t bits;
            std::memcpy(&bits, &audio.channels[ch][i], sizeof bits);
            put32(bytes, bits);
        }
    }
    return true;
}

bool WavFile::writeFloat(const std::string& path, const AudioData& audio, std::string& error)
{
    std::vector<uint8_t> bytes;
    // Encoding comes first, so audio that cannot be encoded leaves the target untouched.
    return encodeFloat(audio, bytes, error) && AtomicFile::write(path, bytes.data(), bytes.size(), error);
}
