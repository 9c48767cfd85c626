// The channel buffers of one processing call, for float or double samples. A
// guard stretch of signalling-NaN patterns follows each block, so that a plug-in
// that writes past sampleFrames is caught, and out of place the inputs are
// compared afterwards, so that one that writes into its inputs is caught too.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

template <typename Sample> class ProcessBuffers {
public:
    static constexpr int kGuard = 16;

    ProcessBuffers(int inputs, int outputs, int capacity)
        : capacity(capacity),
          in(static_cast<size_t>(inputs), std::vector<Sample>(stride())),
          out(static_cast<size_t>(outputs), std::vector<Sample>(stride())),
          inCopy(in),
          inPointers(in.size() + 1, nullptr),
          outPointers(out.size() + 1, nullptr)
    {
    }

    // Loads frames of source from offset into the inputs (input k takes source
    // channel k, or the last one), fills the outputs with outputFill (what an
    // accumulating call adds to), or in place points the outputs at the inputs.
    void prepare(const std::vector<std::vector<float>>& source, size_t offset, int frames, bool inPlace,
                 Sample outputFill)
    {
        blockFrames = frames;
        placed = inPlace;
        for (size_t ch = 0; ch < in.size(); ++ch) {
            const std::vector<float>& from = source[std::min(ch, source.size() - 1)];
            for (int i = 0; i < frames; ++i)
                in[ch][static_cast<size_t>(i)] = static_cast<Sample>(from[offset + static_cast<size_t>(i)]);
            guard(in[ch]);
            inCopy[ch] = in[ch];
            inPointers[ch] = in[ch].data();
        }
        for (size_t ch = 0; ch < out.size(); ++ch) {
            const bool shared = inPlace && ch < in.size();
            std::vector<Sample>& target = shared ? in[ch] : out[ch];
            // In place, what an accumulating call adds to is the input itself.
            if (!shared)
                std::fill(target.begin(), target.begin() + frames, outputFill);
            guard(target);
            outPointers[ch] = target.data();
        }
    }

    Sample** inputs() { return inPointers.data(); }
    Sample** outputs() { return outPointers.data(); }
    const Sample* output(size_t channel) const { return outPointers[channel]; }
    size_t outputCount() const { return out.size(); }

    // "" when the call behaved, else its first fault.
    std::string check() const
    {
        char text[160];
        for (size_t ch = 0; ch < out.size(); ++ch) {
            const Sample* samples = outPointers[ch];
            for (int i = 0; i < blockFrames; ++i) {
                if (!std::isfinite(samples[i])) {
                    std::snprintf(text, sizeof text, "output %zu frame %d of a %d-frame block is %g", ch, i,
                                  blockFrames, static_cast<double>(samples[i]));
                    return text;
                }
            }
            if (!guardIntact(samples)) {
                std::snprintf(text, sizeof text, "wrote output %zu past the end of a %d-frame block", ch, blockFrames);
                return text;
            }
        }
        for (size_t ch = 0; ch < in.size() && !placed; ++ch) {
            if (std::memcmp(in[ch].data(), inCopy[ch].data(), stride() * sizeof(Sample)) != 0) {
                std::snprintf(text, sizeof text, "wrote into input %zu of a %d-frame out-of-place block", ch,
                              blockFrames);
                return text;
            }
        }
        return "";
    }

private:
    size_t stride() const { return static_cast<size_t>(capacity) + kGuard; }

    static Sample guardValue()
    {
        Sample value;
        if (sizeof(Sample) == 4) {
            const uint32_t bits = 0x7FA5A5A5u;
            std::memcpy(&value, &bits, sizeof bits);
        } else {
            const uint64_t bits = 0x7FF5A5A5A5A5A5A5ull;
            std::memcpy(&value, &bits, sizeof bits);
        }
        return value;
    }

    void guard(std::vector<Sample>& channel) const
    {
        const Sample value = guardValue();
        for (int i = 0; i < kGuard; ++i)
            channel[static_cast<size_t>(blockFrames + i)] = value;
    }

    bool guardIntact(const Sample* channel) const
    {
        const Sample value = guardValue();
        for (int i = 0; i < kGuard; ++i)
            if (std::memcmp(&channel[blockFrames + i], &value, sizeof value) != 0)
                return false;
        return true;
    }

    int capacity;
    int blockFrames = 0;
    bool placed = false;
    std::vector<std::vector<Sample>> in, out, inCopy;
    std::vector<Sample*> inPointers, outPointers;
};
