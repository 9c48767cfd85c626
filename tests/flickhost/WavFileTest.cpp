// WAV reading against byte images built independently of the writer, and the
// writer against the reader.
#include "WavBytes.h"

#include "tools/flickhost/io/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Uses EXPECT rather than ASSERT because ASSERT needs a function that returns void. When parsing
// fails, the reader's own message goes into the report and the caller still gets whatever the
// AudioData holds, so callers that index into it first assert its size.
AudioData parsed(const std::vector<uint8_t>& bytes)
{
    AudioData audio;
    std::string error;
    EXPECT_TRUE(WavFile::parse(bytes, audio, error)) << error;
    return audio;
}

// Starts from the default format, 16-bit stereo PCM at 44100, and lets the caller change single
// fields inside an expression. A case therefore shows just what sets it apart.
WavFormat format(std::function<void(WavFormat&)> change)
{
    WavFormat f;
    change(f);
    return f;
}

} // namespace

TEST(WavFile, Reads16BitStereoAsExactFractions)
{
    // The six values are three interleaved frames: (0, 1), (-1, 32767), (-32768, 16384). Dividing
    // by 32768, a power of two, loses nothing in a float, so the channels can be compared with ==
    // and need no tolerance.
    const AudioData audio = parsed(wavBytes(WavFormat{}, pcmSamples({0, 1, -1, 32767, -32768, 16384}, 2)));
    EXPECT_EQ(audio.sampleRate, 44100);
    ASSERT_EQ(audio.channels.size(), 2u);
    EXPECT_EQ(audio.channels[0], (std::vector<float>{0.0f, -1.0f / 32768, -1.0f}));
    EXPECT_EQ(audio.channels[1], (std::vector<float>{1.0f / 32768, 32767.0f / 32768, 0.5f}));
}

TEST(WavFile, Reads24BitMonoPlainAndExtensible)
{
    // The two ends of the 24-bit range and the smallest step on either side of zero; -1 also needs
    // its sign extended from the third byte. 8388607 / 8388608 takes 24 significant bits, just
    // what a float holds, so the comparison stays exact.
    const std::vector<uint8_t> data = pcmSamples({0x7FFFFF, -0x800000, 1, -1}, 3);
    const std::vector<float> expected = {8388607.0f / 8388608, -1.0f, 1.0f / 8388608, -1.0f / 8388608};
    // The extensible pass leaves subformat at 1, PCM, so both headers describe the same samples
    // and must give the same result.
    for (bool extensible : {false, true}) {
        const AudioData audio = parsed(wavBytes(format([&](WavFormat& f) {
                                                    f.channels = 1, f.bits = 24, f.rate = 96000,
                                                    f.extensible = extensible;
                                                }),
                                                data));
        EXPECT_EQ(audio.channels, std::vector<std::vector<float>>{expected}) << extensible;
        EXPECT_EQ(audio.sampleRate, 96000);
    }
}

TEST(WavFile, ReadsFloatSamplesBitForBit)
{
    const AudioData audio = parsed(
        wavBytes(format([](WavFormat& f) { f.tag = 3, f.bits = 32; }), floatSamples({0.25f, -1.5f, 1e-30f, -0.0f})));
    ASSERT_EQ(audio.frames(), 2u);
    EXPECT_EQ(audio.channels[0], (std::vector<float>{0.25f, 1e-30f}));
    EXPECT_EQ(audio.channels[1][0], -1.5f);
    // -0.0f == 0.0f is true, so a comparison would miss a lost sign; signbit sees it.
    EXPECT_TRUE(std::signbit(audio.channels[1][1]));
}

TEST(WavFile, WriterOutputReadsBackIdentically)
{
    for (size_t channels : {1u, 2u}) {
        AudioData audio;
        audio.sampleRate = 48000;
        // The second value differs by channel, -0.25 in the first and -0.5 in the second, so
        // swapped channels would show. 3.0f would reveal clipping at full scale.
        for (size_t ch = 0; ch < channels; ++ch)
            audio.channels.push_back({0.5f, -0.25f * static_cast<float>(ch + 1), 3.0f, -1e-20f, 0.0f});
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(WavFile::encodeFloat(audio, bytes, error)) << error;
        const AudioData back = parsed(bytes);
        EXPECT_EQ(back.sampleRate, 48000);
        EXPECT_EQ(back.channels, audio.channels);
    }
}

TEST(WavFile, WritesExtensibleFloatAboveTwoChannels)
{
    // The bytes are checked directly because the reader refuses three channels, as the table of
    // refused files below shows.
    AudioData audio;
    audio.channels.assign(3, std::vector<float>{0.5f});
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WavFile::encodeFloat(audio, bytes, error)) << error;
    ASSERT_GT(bytes.size(), 60u);
    // The RIFF header takes 12 bytes and the chunk header 8, so the format fields start at 20. The
    // subformat follows 24 bytes into them, at 44. Both are little-endian: 0xFE | 0xFF << 8 is
    // 0xFFFE.
    EXPECT_EQ(bytes[20] | bytes[21] << 8, 0xFFFE); // format tag
    EXPECT_EQ(bytes[22], 3); // channels
    EXPECT_EQ(bytes[44] | bytes[45] << 8, 3); // float subformat
}

TEST(WavFile, RefusesBrokenAndUnsupportedFilesWithAReason)
{
    // Four 16-bit samples make 8 bytes, two whole stereo frames. The data itself is valid, so each
    // refusal comes from the one thing its case changes.
    const std::vector<uint8_t> stereo = pcmSamples({1, 2, 3, 4}, 2);
    std::vector<uint8_t> rifx = wavBytes(WavFormat{}, stereo);
    rifx[3] = 'X';
    // The braces after the data are WavLayout's fields in order: withFmt, withData,
    // claimedDataSize. The 3-channel case brings three samples, one whole frame, so that the
    // channel count is the reason; the partial frame has 6 bytes against frames of 4.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "malformed WAV: no RIFF WAVE header"},
        {"RIFX", rifx, "malformed WAV: no RIFF WAVE header"},
        {"no fmt", wavBytes(WavFormat{}, stereo, {false, true}), "malformed WAV: no fmt chunk"},
        {"no data", wavBytes(WavFormat{}, stereo, {true, false}), "malformed WAV: no data chunk"},
        {"short fmt", wavBytes(format([](WavFormat& f) { f.fmtSize = 14; }), stereo), "fmt chunk of 14 bytes"},
        {"truncated data", wavBytes(WavFormat{}, stereo, {true, true, 1000}),
         "data chunk claims 1000 bytes, only 8 follow"},
        {"8-bit", wavBytes(format([](WavFormat& f) { f.bits = 8; }), stereo), "unsupported WAV: format 1 with 8 bits"},
        {"64-bit float", wavBytes(format([](WavFormat& f) { f.tag = 3, f.bits = 64; }), stereo),
         "unsupported WAV: format 3 with 64 bits"},
        {"block align", wavBytes(format([](WavFormat& f) { f.blockAlign = 6; }), stereo),
         "block align 6 does not match"},
        {"no channels", wavBytes(format([](WavFormat& f) { f.channels = 0; }), stereo), "malformed WAV: 0 channels"},
        {"3 channels", wavBytes(format([](WavFormat& f) { f.channels = 3; }), pcmSamples({1, 2, 3}, 2)),
         "unsupported WAV: 3 channels"},
        {"partial frame", wavBytes(WavFormat{}, pcmSamples({1, 2, 3}, 2)), "not a whole number of 4-byte frames"},
        {"odd subformat", wavBytes(format([](WavFormat& f) { f.extensible = true, f.subformat = 2; }), stereo),
         "unsupported WAV: format 2"},
    };
    for (const auto& c : cases) {
        AudioData audio;
        std::string error;
        EXPECT_FALSE(WavFile::parse(c.bytes, audio, error)) << c.what;
        // Looks for the message as a part of the error, so the reader may add detail around it.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}
