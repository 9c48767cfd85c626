// A map of the signal path. Frame by frame it is three lines (one gain per
// frame, one multiply, the optional fold, each in double, rounded once to
// float); tests/fixtures/ReferenceModel.cpp holds exactly that, and every path
// here must give its bits. For speed, a block is cut into chunks of 512 frames,
// leap and polarize are read once per chunk (nextFlips lays the chunk's flips
// down a period apart instead of walking the countdown) and implode once per
// chunk, and each chunk takes one of four paths:
//
//   sparse       at most one flip in four frames, buffers not partly
//                overlapping: the flipped frames are shaped first, then the
//                whole chunk copied (or folded in float) as if unflipped, then
//                the flipped frames put back. Bit-identical, since with gain 1
//                the double steps are exact.
//   alternating  the fold on and every other frame flipped (leap up to about
//                0.05): foldAlternating does the unflipped half in float and
//                only the flipped half in double (or, with FMA, in float where
//                a single rounding gives the same bits).
//   gains        anything else: a chunk of per-frame gains (the kept
//                GainPattern when flips repeat, else spread over ones), then
//                applyGains or applyGainsFolded.
//   accumulate   process(): always gains, added to the output in double.
//
// The kernels (GainKernels.cpp) come in three sets, bit-identical to one
// another and picked once at load time for the CPU: sse2, avx and avxFma.
#include "FlipEngine.h"

#include "FlipGain.h"
#include "GainKernels.h"
#include "LeapLength.h"
#include "ParameterTable.h"

namespace {

constexpr std::memory_order relaxed = std::memory_order_relaxed;

// A parameter's value, through the one map from index to member.
float valueOf(const ParameterValues& values, ParameterIndex index)
{
    return (values.*kParameters[index].value).load(relaxed);
}

} // namespace

FlipEngine::FlipEngine(int32_t channelCount, const ParameterValues& parameterValues)
    : leapCountdown(0),
      flipPending(1),
      channels(channelCount < 1 ? 1 : channelCount > kMaxChannels ? kMaxChannels : channelCount),
      values(parameterValues),
      cachedLeapLength{bitsOf(valueOf(values, kLeap)), leapLength(valueOf(values, kLeap))},
      cachedFlipGain{bitsOf(valueOf(values, kPolarize)), flipGainOf(valueOf(values, kPolarize))}
{
}

void FlipEngine::reset() noexcept
{
    leapCountdown = 0;
    flipPending = 1;
}

int32_t FlipEngine::currentLeapLength() { return cachedLeapLength.follow(valueOf(values, kLeap), leapLength); }

float FlipEngine::flipGain() { return cachedFlipGain.follow(valueOf(values, kPolarize), flipGainOf); }

// Frame by frame, every frame has gain 1 except the flips: a flip reloads the
// countdown with the leap length L, the next L frames pass, and the frame after
// them flips again. So a chunk's flips lie L + 1 frames apart, and only the
// countdown state between chunks needs keeping. leap and polarize are read once
// per chunk: hosts set parameters between processing calls, and a change from
// another thread during a call lands at a chunk boundary, between two samples.
FlipEngine::Flips FlipEngine::nextFlips(int32_t count)
{
    int32_t frame = 0;
    if (!flipPending) {
        // A countdown left running by the previous chunk: max(countdown, 1) frames pass.
        const int32_t stretch = leapCountdown > 1 ? leapCountdown : 1;
        const int32_t n = stretch < count ? stretch : count;
        leapCountdown -= n;
        flipPending = n == stretch;
        frame = n;
    }
    if (frame >= count)
        return Flips{0, 1, 0, 1.0f};
    const int32_t length = currentLeapLength();
    // Frames after the first flip; a leap that reaches past them means a single flip.
    // Kept in 32 bits: 64-bit division is a library call on 32-bit x86.
    const int32_t span = count - 1 - frame;
    const int32_t period = length < span ? length + 1 : count;
    const int32_t flipCount = span / period + 1;
    // After the last flip, the frames left in the chunk count the new countdown down.
    const int32_t passed = span - (flipCount - 1) * period;
    leapCountdown = length - passed;
    flipPending = leapCountdown <= 0;
    return Flips{frame, period, flipCount, flipGain()};
}

void FlipEngine::spreadGains(const Flips& flips, float* gains, int32_t count)
{
    fillOnes(gains, count);
    for (int32_t k = 0; k < flips.count; ++k)
        gains[flips.frame(k)] = flips.gain;
}

// Every path gives the same bits; they differ in how much of the chunk needs
// double precision and in how many writes go before the per-sample work.
FlipEngine::ChunkPath FlipEngine::choosePath(const Flips& flips, int32_t count, bool folded, bool independent)
{
    const bool few = flips.count * 4 <= count;
    if (folded) {
        if (few && independent)
            return ChunkPath::sparse;
        return repeats(flips) && flips.period == 2 ? ChunkPath::alternating : ChunkPath::gains;
    }
    // Without the fold the kept pattern of repeating flips costs no more than a copy.
    return !repeats(flips) && few && independent ? ChunkPath::sparse : ChunkPath::gains;
}

// Only flips that really repeat within the chunk have the period of the leap,
// which is what the kept pattern is made for.
const float* FlipEngine::chunkGains(const Flips& flips, float* scratch, int32_t count)
{
    const float* kept = repeats(flips) ? gainPattern.gains(flips.first, flips.period, flips.gain) : nullptr;
    if (kept)
        return kept;
    spreadGains(flips, scratch, count);
    return scratch;
}

// Few flips: the flipped frames shaped first, from inputs that a shared buffer
// still holds, then every frame as if unflipped, then the flipped ones put back.
void FlipEngine::passSparse(const Flips& flips, const float* in, float* out, int32_t count, bool folded)
{
    // A sparse chunk flips at most one frame in four.
    float flipped[kGainChunk / 4];
    if (flips.count > 0)
        shapeFlips(flips.gain, in, flips.first, flips.period, flips.count, folded, flipped);
    if (folded)
        foldUnity(in, out, count);
    else
        copyUnity(in, out, count);
    for (int32_t k = 0; k < flips.count; ++k)
        out[flips.frame(k)] = flipped[k];
}

// Every other frame flipped from the first flip on: the frames before it pass.
void FlipEngine::passAlternating(const Flips& flips, const float* in, float* out, int32_t count)
{
    foldUnity(in, out, flips.first);
    foldAlternating(flips.gain, in + flips.first, out + flips.first, count - flips.first);
}

template <bool Accumulate, int32_t Channels>
void FlipEngine::run(const float* const* inputs, float* const* outputs, int32_t frames)
{
    if (frames <= 0 || !buffersUsable(inputs, outputs))
        return;
    float scratchGains[kGainChunk];
    for (int32_t start = 0; start < frames; start += kGainChunk) {
        const int32_t count = frames - start < kGainChunk ? frames - start : kGainChunk;
        const Flips flips = nextFlips(count);
        const bool folded = valueOf(values, kImplode) > 0.5f;
        bool independent = true;
        for (int32_t ch = 0; ch < Channels && independent; ++ch)
            independent = independentBuffers(inputs[ch] + start, outputs[ch] + start, count);
        const ChunkPath path = Accumulate ? ChunkPath::gains : choosePath(flips, count, folded, independent);
        const float* gains = path == ChunkPath::gains ? chunkGains(flips, scratchGains, count) : nullptr;
        for (int32_t ch = 0; ch < Channels; ++ch) {
            const float* in = inputs[ch] + start;
            float* out = outputs[ch] + start;
            if (Accumulate)
                accumulateGains(gains, in, out, count, folded);
            else if (path == ChunkPath::sparse)
                passSparse(flips, in, out, count, folded);
            else if (path == ChunkPath::alternating)
                passAlternating(flips, in, out, count);
            else if (folded)
                applyGainsFolded(gains, in, out, count);
            else
                applyGains(gains, in, out, count);
        }
    }
}

template <bool Accumulate>
void FlipEngine::runAny(const float* const* inputs, float* const* outputs, int32_t frames)
{
    if (channels == 2)
        run<Accumulate, 2>(inputs, outputs, frames);
    else
        run<Accumulate, 1>(inputs, outputs, frames);
}

bool FlipEngine::buffersUsable(const float* const* inputs, float* const* outputs) const
{
    if (!inputs || !outputs)
        return false;
    for (int32_t ch = 0; ch < channels; ++ch)
        if (!inputs[ch] || !outputs[ch])
            return false;
    return true;
}

void FlipEngine::processReplacing(const float* const* inputs, float* const* outputs, int32_t frames) noexcept
{
    runAny<false>(inputs, outputs, frames);
}

void FlipEngine::process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept
{
    runAny<true>(inputs, outputs, frames);
}
