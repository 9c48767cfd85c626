// The gains of a chunk whose flips repeat every few frames. Kept from chunk to
// chunk, so that dense flips cost no per-chunk writes: only a new period or flip
// gain writes it again. Audio thread.
#pragma once

#include "FloatBits.h"

#include <cstdint>

class GainPattern {
public:
    // Frames in a chunk, and the longest period the pattern serves.
    static constexpr int32_t kChunk = 512;
    static constexpr int32_t kMaxPeriod = kChunk;

    GainPattern();

    // Gains for up to kChunk frames flipped at first, first + period, ... and 1
    // elsewhere; null when the period is too long or the first flip lies a whole
    // period or more into the chunk, where the caller spreads the gains itself.
    // Inline: the engine asks once per chunk, and a short block costs little more.
    const float* gains(int32_t first, int32_t flipPeriod, float gain)
    {
        if (flipPeriod < 1 || flipPeriod > kMaxPeriod || first < 0 || first >= flipPeriod)
            return nullptr;
        if (!serves(flipPeriod, gain))
            fill(flipPeriod, gain);
        return from(first);
    }

    // Whether the pattern holds flips period apart with this gain, and the gains
    // from a frame start frames before a flip (0 <= start < period) on.
    bool serves(int32_t flipPeriod, float gain) const { return flipPeriod == period && bitsOf(gain) == gainBits; }
    // The values flip where their index is a multiple of the period.
    const float* from(int32_t start) { return values() + (start == 0 ? 0 : period - start); }

private:
    // The values start on a 32-byte boundary in the storage, for whole-vector
    // loads; an over-aligned member would make the objects that hold one need
    // an aligned allocation of their own.
    static constexpr int32_t kValues = kChunk + kMaxPeriod;
    static constexpr int32_t kSlack = 32 / sizeof(float) - 1;
    float* values() { return storage + firstValue; }
    void fill(int32_t period, float gain);

    float storage[kValues + kSlack];
    int32_t firstValue;
    int32_t period;
    uint32_t gainBits;
};
