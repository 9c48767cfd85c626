// The per-sample work of the signal path: a chunk of per-frame gains applied to
// one channel. Pure functions; audio thread.
#pragma once

#include <cstdint>
#include <cstring>

// The kernel sets, each bit-identical to the others: SSE2 (two double or four
// float lanes), AVX (four or eight), AVX with fused multiply-add, which some
// kernels use to stay in float, and AVX-512 on 256-bit registers, which does
// their sums in fewer instructions. The best that the CPU has runs unless a
// test asks for a lesser one; the answer is the set that will run. Not for
// the audio thread.
enum class KernelSet { sse2, avx, avxFma, avx512 };
KernelSet useKernels(KernelSet wanted);
const char* kernelSetName(KernelSet set);

// Whether in and out are the same buffer or do not overlap: only then may a
// kernel read several samples before writing the first.
inline bool independentBuffers(const float* in, const float* out, int32_t count) noexcept
{
    const auto i = reinterpret_cast<uintptr_t>(in), o = reinterpret_cast<uintptr_t>(out);
    const uintptr_t bytes = static_cast<uintptr_t>(count) * sizeof(float);
    return i == o || i + bytes <= o || o + bytes <= i;
}
// The gains of applyGainsFolded, and whether the caller knows that none is
// zero, which lets a faster form run where the CPU has one.
struct FoldedGains {
    const float* gains;
    bool nonzero;
};

// Each kernel over the channels of a chunk in one call, in the order given:
// the second channel (in1, out1) only when in1 is not null. apart says that
// the two channels may run in one loop: each channel's output is its input
// or apart from it, and neither output shares a sample with the other
// channel's input.
template <class Extra>
using ChannelsKernel = void (*)(const float* in0, float* out0, const float* in1, float* out1, int32_t count,
                                Extra extra, bool apart);
// The flips of a chunk whose flips are few: count of them (at most
// kMaxFewFlips), period apart from first, all with gain. A kernel gets them
// packed in one word, so that the engine jumps to it with them in a register
// and nothing of its own to keep.
constexpr int32_t kMaxFewFlips = 64;
struct FewFlips {
    int32_t first, period, count;
    float gain;

    // first and period below 2^10 (within a chunk), count below 2^7.
    uint64_t packed() const noexcept
    {
        uint32_t gainBits;
        std::memcpy(&gainBits, &gain, sizeof gainBits);
        return static_cast<uint64_t>(gainBits) | static_cast<uint64_t>(first) << 32 |
               static_cast<uint64_t>(period) << 42 | static_cast<uint64_t>(count) << 52;
    }
    static FewFlips unpacked(uint64_t word) noexcept
    {
        const uint32_t gainBits = static_cast<uint32_t>(word);
        FewFlips flips{static_cast<int32_t>(word >> 32 & 0x3ff), static_cast<int32_t>(word >> 42 & 0x3ff),
                       static_cast<int32_t>(word >> 52 & 0x7f), 0.0f};
        std::memcpy(&flips.gain, &gainBits, sizeof gainBits);
        return flips;
    }
};

// Both channels of a chunk in one loop, their buffers apart as above: six
// arguments, so that the short blocks' path may jump to them.
template <class Extra>
using PairKernel = void (*)(const float* in0, float* out0, const float* in1, float* out1, int32_t count,
                            Extra extra) noexcept;
// One set's kernels.
struct KernelTable {
    ChannelsKernel<float> applyUnity;
    ChannelsKernel<const float*> applyGains;
    ChannelsKernel<float> foldUnity;
    ChannelsKernel<FoldedGains> applyGainsFolded;
    ChannelsKernel<float> foldAlternating;
    PairKernel<const float*> applyGainsPair;
    // Gains none of which is 0.
    PairKernel<const float*> applyNonzeroGainsFoldedPair;
    PairKernel<float> foldAlternatingPair;
    // fold(gain x in) at the few flips, fold(in) elsewhere.
    PairKernel<uint64_t> foldFewFlipsPair;
};
// The set that runs, picked at load time; only useKernels changes it. The
// functions below reach it inline: a call costs more than its work in the
// short blocks of low-latency hosts.
extern const KernelTable* activeKernels;

// out = 1 x in, rounded to float: the frames of gain 1 with the fold off. Not
// a copy: the product reads a subnormal input as zero under denormals-are-zero,
// flushes it under flush-to-zero and quiets a signalling NaN, and so must
// these frames, whatever mode the host's thread runs in.
inline void applyUnityChannels(const float* in0, float* out0, const float* in1, float* out1, int32_t count,
                               bool apart) noexcept
{
    // 1, hidden from the compiler, which would otherwise drop the multiply.
    float one = 1.0f;
    __asm__("" : "+m"(one));
    activeKernels->applyUnity(in0, out0, in1, out1, count, one, apart);
}
// out = gain x in, rounded to float.
inline void applyGainsChannels(const float* gains, const float* in0, float* out0, const float* in1, float* out1,
                               int32_t count, bool apart) noexcept
{
    activeKernels->applyGains(in0, out0, in1, out1, count, gains, apart);
}
// out = fold(in), rounded to float, for frames of gain 1;
// fold(b) = sign(b) x (1 - |b|), with 0 counting as negative.
inline void foldUnityChannels(const float* in0, float* out0, const float* in1, float* out1, int32_t count,
                              bool apart) noexcept
{
    activeKernels->foldUnity(in0, out0, in1, out1, count, 0.0f, apart);
}
// out = fold(gain x in), rounded to float, for any gains; nonzero as in FoldedGains.
inline void applyGainsFoldedChannels(const float* gains, bool nonzero, const float* in0, float* out0, const float* in1,
                                     float* out1, int32_t count, bool apart) noexcept
{
    activeKernels->applyGainsFolded(in0, out0, in1, out1, count, FoldedGains{gains, nonzero}, apart);
}
// out = fold(gain x in) at even frames and fold(in) at odd ones, rounded to
// float: the dense flips of period 2.
inline void foldAlternatingChannels(float gain, const float* in0, float* out0, const float* in1, float* out1,
                                    int32_t count, bool apart) noexcept
{
    activeKernels->foldAlternating(in0, out0, in1, out1, count, gain, apart);
}
// The same on one channel.
inline void applyUnity(const float* in, float* out, int32_t count) noexcept
{
    applyUnityChannels(in, out, nullptr, nullptr, count, false);
}
inline void applyGains(const float* gains, const float* in, float* out, int32_t count) noexcept
{
    applyGainsChannels(gains, in, out, nullptr, nullptr, count, false);
}
inline void foldUnity(const float* in, float* out, int32_t count) noexcept
{
    foldUnityChannels(in, out, nullptr, nullptr, count, false);
}
inline void applyGainsFolded(const float* gains, const float* in, float* out, int32_t count,
                             bool nonzero = false) noexcept
{
    applyGainsFoldedChannels(gains, nonzero, in, out, nullptr, nullptr, count, false);
}
inline void foldAlternating(float gain, const float* in, float* out, int32_t count) noexcept
{
    foldAlternatingChannels(gain, in, out, nullptr, nullptr, count, false);
}
// The fold of one gained sample, unrounded: the reference's steps in double,
// the sign of the fold without a branch on the signal. Inline, as the sparse
// path shapes a chunk's few flips with it.
inline double shapeSample(float gain, float input, bool folded) noexcept
{
    const double b = static_cast<double>(gain) * static_cast<double>(input);
    return folded ? static_cast<double>(static_cast<int>(b > 0.0) * 2 - 1) - b : b;
}
// results[k] = shapeSample(gain, in[first + k x period], folded), rounded to float.
inline void shapeFlips(float gain, const float* in, int32_t first, int32_t period, int32_t count, bool folded,
                       float* results) noexcept
{
    for (int32_t k = 0; k < count; ++k)
        results[k] = static_cast<float>(shapeSample(gain, in[first + k * period], folded));
}
// Every float in gains[0, count) set to 1, in blocks of four: gains must have room
// for count rounded up to a multiple of four.
void fillOnes(float* gains, int32_t count) noexcept;
// out = out + (folded ? fold(gain x in) : gain x in), in double, rounded to float.
void accumulateGains(const float* gains, const float* in, float* out, int32_t count, bool folded) noexcept;
