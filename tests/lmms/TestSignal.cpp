#include "TestSignal.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace lmms_test {
namespace {

// Zero of both signs, full scale, the fold's fixed points and a few values
// beyond full scale, which a float render keeps.
constexpr std::array<float, 16> kSpecialValues{0.0f,   -0.0f, 1.0f,  -1.0f, 0.25f, -0.25f, 0.5f,  -0.5f,
                                               0.001f, -0.001f, 0.75f, -0.75f, 1.5f, -1.5f, 0.999f, -2.0f};

struct Noise {
    uint32_t state;
    // Uniform in [-1, 1), reproducible on every machine.
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(state)) / 2147483648.0f;
    }
};

using Channels = std::array<std::vector<float>*, 2>;

void appendSpecials(Channels ch, int frames)
{
    // The right channel runs the table backwards, so the channels never match.
    const int n = static_cast<int>(kSpecialValues.size());
    for (int i = 0; i < frames; ++i) {
        ch[0]->push_back(kSpecialValues[static_cast<size_t>(i % n)]);
        ch[1]->push_back(kSpecialValues[static_cast<size_t>(n - 1 - (i / 3) % n)]);
    }
}

void appendSweepAndNoise(Channels ch, int frames, Noise& noise)
{
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double hz = 40.0 * std::pow(150.0, static_cast<double>(i) / frames);
        phase += 2.0 * M_PI * hz / kSampleRate;
        ch[0]->push_back(static_cast<float>(0.9 * std::sin(phase)));
        ch[1]->push_back(noise.next());
    }
}

void appendQuietAndSquare(Channels ch, int frames, Noise& noise)
{
    for (int i = 0; i < frames; ++i) {
        const float square = (i / 37) % 2 ? 1.0f : -1.0f;
        ch[0]->push_back(i < frames / 2 ? 0.01f * noise.next() : square);
        ch[1]->push_back(i < frames / 2 ? square : 0.01f * noise.next());
    }
}

void appendSilence(Channels ch, int frames)
{
    for (auto* c : ch)
        c->insert(c->end(), static_cast<size_t>(frames), 0.0f);
}

} // namespace

WavFile makeTestSignal()
{
    WavFile wav;
    wav.channels = 2;
    wav.sampleRate = kSampleRate;
    wav.samples.resize(2);
    const Channels ch{&wav.samples[0], &wav.samples[1]};
    Noise noise{0x5eed1234u};
    appendSpecials(ch, 1024);
    appendSweepAndNoise(ch, 30000, noise);
    appendSilence(ch, 1000);
    appendQuietAndSquare(ch, 8000, noise);
    appendSilence(ch, kPaddingFrames);
    return wav;
}

} // namespace lmms_test
