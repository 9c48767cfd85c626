/*
 * Builds repeatable multi-channel test input by filling the requested length with stretches,
 * drawing the length and kind of each from one seeded generator. The channels share each stretch
 * and its kind, but each channel reads the waveform 7 samples further on than the one before it.
 */
#include "TestSignal.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

enum class Stretch { noise, sine, silence, fullScale, dc, impulses, count };

float sampleOf(Stretch kind, size_t i, double phaseStep, std::mt19937& random)
{
    switch (kind) {
    case Stretch::noise:
        return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
    case Stretch::sine:
        return static_cast<float>(0.8 * std::sin(phaseStep * static_cast<double>(i)));
    case Stretch::fullScale:
        return (i / 50) % 2 ? 1.0f : -1.0f;
    case Stretch::dc:
        return 0.5f;
    case Stretch::impulses:
        return i % 997 == 0 ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

} // namespace

std::vector<std::vector<float>> TestSignal::make(int channels, size_t frames, double sampleRate, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::vector<float>> signal(static_cast<size_t>(std::max(channels, 0)), std::vector<float>(frames));
    const double phaseStep = 2.0 * 3.14159265358979323846 * 441.0 / sampleRate;
    for (size_t start = 0; start < frames;) {
        // A stretch has 256 to 8447 frames (256 + 8191), and the minimum cuts the last one to end
        // at the final frame, so writes stay inside each channel.
        const size_t length = std::min<size_t>(frames - start, 256 + random() % 8192);
        const auto kind = static_cast<Stretch>(random() % static_cast<unsigned>(Stretch::count));
        for (size_t ch = 0; ch < signal.size(); ++ch)
            for (size_t i = 0; i < length; ++i)
                signal[ch][start + i] = sampleOf(kind, start + i + ch * 7, phaseStep, random);
        start += length;
    }
    return signal;
}
