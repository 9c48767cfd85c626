// The signal path, with no format types: one frame out of every L + 1 is
// multiplied by the flip gain, the L frames between pass with gain 1, and the
// fold, when on, maps every gained sample b to sign(b) x (1 - |b|). The VST 2
// effect and the LV2 plug-in each own one engine and hand it their buffers.
#pragma once

#include "FloatBits.h"
#include "GainKernels.h"
#include "GainPattern.h"
#include "ParameterValues.h"

#include <cstdint>

class FlipEngine {
public:
    // Reads the three values where their owner keeps them, once per chunk of frames.
    FlipEngine(int32_t channels, const ParameterValues& values);

    // Audio thread; never two at once. Null arrays or channels, and counts of 0
    // or less, process nothing and leave the flip state as it was. Every output
    // is worked out from the inputs as they were at the call, so any output may
    // be the buffer of any input (two outputs sharing one buffer is undefined).
    void processReplacing(const float* const* inputs, float* const* outputs, int32_t frames) noexcept;
    // Adds the result to what the outputs hold.
    void process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept;
    // Audio set-up: the next frame flips, as in a fresh engine.
    void reset() noexcept;

private:
    static constexpr int32_t kMaxChannels = 2;
    static constexpr int32_t kGainChunk = GainPattern::kChunk;

    // The flipped frames of a chunk: count of them, period apart from first, all with gain.
    struct Flips {
        int32_t first;
        int32_t period;
        int32_t count;
        float gain;
        int32_t frame(int32_t k) const { return first + k * period; }
    };
    // How a chunk's samples are worked out.
    enum class ChunkPath { sparse, alternating, gains };

    // The kernel that a short block of two channels apart jumps to.
    enum class ShortKernel : uint8_t { byFlips, gains, alternating, nonzeroFolded, fewFolded };
    // Folded flips this far apart or more are shaped one by one; nearer ones
    // cost less folded in float. At most kMaxFewFlips fit a chunk then.
    static constexpr int32_t kFewFlipsPeriod = 8;
    static_assert((kGainChunk - 1) / kFewFlipsPeriod + 1 <= kMaxFewFlips, "a short block's few flips fit");
    // What the three parameters give, worked out again only when one of their
    // bits changes (a NaN equals itself there, and -0.0 is not 0.0), between
    // chunks: so a steady chunk reads three values and calls nothing before its
    // kernel.
    struct Plan {
        uint32_t leapBits, polarizeBits, implodeBits;
        int32_t length;
        float gain;
        bool folded;
        // length + 1 where the kept pattern serves it, else 0; and its
        // reciprocal, rounded up in 32 bits, for spansOf.
        int32_t period;
        uint32_t periodReciprocal;
        ShortKernel shortKernel;
    };
    __attribute__((always_inline)) inline bool planIsCurrent() const;
    // Out of line: pow and the pattern's fill run only after a change.
    __attribute__((noinline)) void refreshPlan();

    // Inlined into the chunk loop, as are the path choice and the gains: each
    // call costs more than its work in the short blocks of low-latency hosts.
    __attribute__((always_inline)) inline Flips nextFlips(int32_t count);
    int32_t spansOf(int32_t span) const;
    __attribute__((always_inline)) inline void advanceInPeriod(int32_t count);
    // Two or more flips in a chunk lie the leap's period apart.
    static bool repeats(const Flips& flips) { return flips.count >= 2; }
    __attribute__((always_inline)) static inline ChunkPath choosePath(const Flips& flips, int32_t count, bool folded,
                                                                      bool independent);
    __attribute__((always_inline)) inline const float* chunkGains(const Flips& flips, float* scratch, int32_t count);
    static void spreadGains(const Flips& flips, float* gains, int32_t count);
    // A chunk's channels in the order they are worked: the second is null in mono.
    struct ChunkChannels {
        const float* in[kMaxChannels];
        float* out[kMaxChannels];
        // The channels read only their own samples and may run in one loop.
        bool apart;
    };
    static void passSparse(const Flips& flips, const ChunkChannels& channels, int32_t count, bool folded);
    static void passAlternating(const Flips& flips, const ChunkChannels& channels, int32_t count);
    template <int32_t Channels> static bool buffersUsable(const float* const* inputs, float* const* outputs);
    // The engine comes last, so that the buffers sit where the kernels take them.
    // These and the pair kernels are noexcept: a call from a noexcept function
    // to one that may throw needs a frame to stop the throw, and cannot be a jump.
    template <int32_t Channels>
    __attribute__((noinline)) static void runShort(const float* in0, float* out0, const float* in1, float* out1,
                                                   int32_t count, FlipEngine& engine) noexcept;
    __attribute__((noinline)) void runShortByFlips(const float* in0, float* out0, const float* in1, float* out1,
                                                   int32_t count) noexcept;
    void applySpreadGains(const Flips& flips, const float* in0, float* out0, const float* in1, float* out1,
                          int32_t count, bool folded);
    template <int32_t Channels> static bool isShort(const float* const* inputs, float* const* outputs, int32_t frames);
    // The channel count is a constant here, so that the loops over channels unroll.
    template <bool Accumulate, int32_t Channels>
    void run(const float* const* inputs, float* const* outputs, int32_t frames);
    template <bool Accumulate>
    __attribute__((noinline)) void runAny(const float* const* inputs, float* const* outputs, int32_t frames) noexcept;
    __attribute__((always_inline)) inline void replaceWithPlan(const float* const* inputs, float* const* outputs,
                                                               int32_t frames);
    __attribute__((noinline)) void replaceAfterChange(const float* const* inputs, float* const* outputs,
                                                      int32_t frames) noexcept;

    // The frames that pass before the next flip: 0 when the next frame flips.
    int32_t wait;
    int32_t channels;
    const ParameterValues& values;
    Plan plan;
    GainPattern gainPattern;
};
