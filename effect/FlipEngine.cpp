// A map of the signal path. Frame by frame it is three lines (one gain per
// frame, one multiply, the optional fold, each in double, rounded once to
// float); tests/fixtures/ReferenceModel.cpp holds exactly that, and every path
// here must give its bits, in whatever floating-point mode (flush-to-zero,
// denormals-are-zero) the host's thread calls with: the mode is never changed,
// and every path does float or double arithmetic that rounds, flushes and
// reads subnormals the way the three lines do in that mode. For speed, a
// block is cut into chunks of 512 frames, the three parameters are read once
// per chunk and what they give (the leap length, the flip gain, the fold, the
// kept pattern) worked out again only when one of them changed (the Plan),
// nextFlips lays the chunk's flips down a period apart instead of walking the
// countdown, and each chunk takes one of four paths:
//
//   sparse       the fold on and at most one flip in eight frames (without
//                the fold: at most one in four, and only where the kept
//                pattern cannot serve), buffers not partly overlapping: the
//                flipped frames are shaped first, then the whole chunk
//                multiplied by 1 (or folded in float) as if unflipped, then
//                the flipped frames put back. Bit-identical, since with gain 1
//                the double steps are exact.
//   alternating  the fold on and every other frame flipped (leap up to about
//                0.05): foldAlternating does the unflipped half in float and
//                only the flipped half in double (or, with FMA, in float where
//                a single rounding gives the same bits).
//   gains        anything else: a chunk of per-frame gains (the kept
//                GainPattern for the leap's period, up to a chunk, single
//                flips included, else spread over ones), then applyGains or
//                applyGainsFolded (with FMA in float, as the alternating).
//   accumulate   process(): always gains, added to the output in double.
//
// A block of one chunk whose channels read only their own samples (in place,
// or every output apart from the other inputs) goes by runShort: no routing,
// no chunk loop and, while the parameters stay, no call but one to a kernel
// that runs both channels in one loop.
// Otherwise channels go one after another through a chunk (one kernel call
// takes both), so before the first chunk route() looks at how the host
// shares buffers between channels: a channel whose output is another's input
// goes last, and when they cross both ways the second input is saved for each
// chunk first; channels apart from each other still share one loop.
//
// The kernels (GainKernels.cpp) come in four sets, bit-identical to one
// another, each a table of whole kernels compiled for its instructions; the
// table for the CPU is picked once at load time: sse2, avx, avxFma and avx512.
#include "FlipEngine.h"

#include "FlipGain.h"
#include "GainKernels.h"
#include "LeapLength.h"
#include "ParameterTable.h"

#include <cstring>

namespace {

constexpr std::memory_order relaxed = std::memory_order_relaxed;

// Whether two channel buffers of frames samples share any sample.
bool overlaps(const float* a, const float* b, int32_t frames)
{
    const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    const uintptr_t bytes = static_cast<uintptr_t>(frames) * sizeof(float);
    return x < y + bytes && y < x + bytes;
}

// A parameter's value, through the one map from index to member.
float valueOf(const ParameterValues& values, ParameterIndex index)
{
    return (values.*kParameters[index].value).load(relaxed);
}

// How a call's channels meet their buffers. Hosts may give an output the
// buffer of any input: a channel whose output is a later channel's input goes
// after it, and when two channels' buffers cross both ways one input is saved
// first, so that every channel reads its input as the host left it.
struct Routing {
    bool reversed;
    bool saveSecondInput;
    // No channel's input partly overlaps its output.
    bool independent;
    // Both channels may run in one loop: each reads only its own samples.
    bool apart;
};

template <int32_t Channels> inline Routing route(const float* const* inputs, float* const* outputs, int32_t frames)
{
    // In place, the layout most hosts use, is told by two compares.
    if (Channels == 2 && inputs[0] == outputs[0] && inputs[1] == outputs[1] && inputs[0] != inputs[1])
        return Routing{false, false, true, true};
    Routing routing{false, false, true, false};
    for (int32_t ch = 0; ch < Channels; ++ch)
        routing.independent = routing.independent && independentBuffers(inputs[ch], outputs[ch], frames);
    if (Channels == 2) {
        const bool firstFeedsSecond = overlaps(outputs[0], inputs[1], frames);
        const bool secondFeedsFirst = overlaps(outputs[1], inputs[0], frames);
        routing.reversed = firstFeedsSecond && !secondFeedsFirst;
        routing.saveSecondInput = firstFeedsSecond && secondFeedsFirst;
        routing.apart = routing.independent && !firstFeedsSecond && !secondFeedsFirst;
    }
    return routing;
}

} // namespace

FlipEngine::FlipEngine(int32_t channelCount, const ParameterValues& parameterValues)
    : wait(0),
      channels(channelCount < 1              ? 1
               : channelCount > kMaxChannels ? kMaxChannels
                                             : channelCount),
      values(parameterValues),
      plan{}
{
    refreshPlan();
}

void FlipEngine::reset() noexcept { wait = 0; }

inline bool FlipEngine::planIsCurrent() const
{
    return bitsOf(valueOf(values, kLeap)) == plan.leapBits && bitsOf(valueOf(values, kPolarize)) == plan.polarizeBits &&
           bitsOf(valueOf(values, kImplode)) == plan.implodeBits;
}

void FlipEngine::refreshPlan()
{
    const float leap = valueOf(values, kLeap), polarize = valueOf(values, kPolarize);
    const float implode = valueOf(values, kImplode);
    plan.leapBits = bitsOf(leap);
    plan.polarizeBits = bitsOf(polarize);
    plan.implodeBits = bitsOf(implode);
    plan.length = leapLength(leap);
    plan.gain = flipGainOf(polarize);
    plan.folded = implode > 0.5f;
    plan.period = plan.length < GainPattern::kMaxPeriod ? plan.length + 1 : 0;
    plan.periodReciprocal = plan.period ? 0xffffffffu / static_cast<uint32_t>(plan.period) + 1 : 0;
    // Without the fold the pattern's gains serve any block; with it, dense
    // flips go through a fused fold in float where the CPU can (a gain of 0
    // has no sign for it), sparser ones are shaped one by one.
    if (!plan.period)
        plan.shortKernel = ShortKernel::byFlips;
    else if (!plan.folded)
        plan.shortKernel = ShortKernel::gains;
    else if (plan.period >= kFewFlipsPeriod)
        plan.shortKernel = ShortKernel::fewFolded;
    else if (plan.gain != 0.0f)
        plan.shortKernel = plan.period == 2 ? ShortKernel::alternating : ShortKernel::nonzeroFolded;
    else
        plan.shortKernel = ShortKernel::byFlips;
    // The pattern is written here, for the plan's period and gain, and
    // elsewhere only for periods the plan has none of.
    if (plan.period)
        gainPattern.gains(0, plan.period, plan.gain);
}

// Frame by frame, every frame has gain 1 except the flips: a flip reloads the
// countdown with the leap length L, the next L frames pass, and the frame after
// them flips again. So a chunk's flips lie L + 1 frames apart, and the only
// state between chunks is how many frames pass before the next flip; a leap
// that changes lets that wait run out first. leap and polarize are read once
// per chunk: hosts set parameters between processing calls, and a change from
// another thread during a call lands at a chunk boundary, between two samples.
inline FlipEngine::Flips FlipEngine::nextFlips(int32_t count)
{
    if (wait >= count) {
        wait -= count;
        return Flips{0, 1, 0, 1.0f};
    }
    const int32_t length = plan.length;
    const int32_t first = wait;
    // Frames after the first flip; a leap that reaches past them means a single flip.
    const int32_t span = count - 1 - first;
    // A single flip keeps the leap's own period where the kept pattern can
    // serve it, so that a leap longer than the block changes no pattern.
    const int32_t longest = span > GainPattern::kMaxPeriod ? span : GainPattern::kMaxPeriod;
    const int32_t period = length < longest ? length + 1 : count;
    const int32_t flipCount = period > span ? 1 : spansOf(span) + 1;
    // After the last flip, the frames left in the chunk count the new wait down.
    wait = length - (span - (flipCount - 1) * period);
    return Flips{first, period, flipCount, plan.gain};
}

// The wait after count frames, as nextFlips leaves it, where the plan's
// period holds the next flip (wait < period): without a branch on whether the
// block flips, which a long leap's short blocks do now and then.
inline void FlipEngine::advanceInPeriod(int32_t count)
{
    const int32_t span = count - 1 - wait;
    const int32_t afterLast = span - spansOf(span < 0 ? 0 : span) * plan.period;
    wait = span < 0 ? wait - count : plan.length - afterLast;
}

// span / (length + 1), where a chunk's flips repeat (a period the kept pattern
// serves, as every chunk's span is shorter). A division costs more than the
// rest of a chunk's set-up, so it is a multiply by the period's reciprocal,
// worked out again only when the leap changes; exact for the spans and
// periods of a chunk (both below 2^16). Kept in 32 bits: 64-bit division is a
// library call on 32-bit x86.
inline int32_t FlipEngine::spansOf(int32_t span) const
{
    return static_cast<int32_t>((static_cast<uint64_t>(span) * plan.periodReciprocal) >> 32);
}

void FlipEngine::spreadGains(const Flips& flips, float* gains, int32_t count)
{
    fillOnes(gains, count);
    for (int32_t k = 0; k < flips.count; ++k)
        gains[flips.frame(k)] = flips.gain;
}

// Every path gives the same bits; they differ in how much of the chunk needs
// double precision and in how many writes go before the per-sample work.
inline FlipEngine::ChunkPath FlipEngine::choosePath(const Flips& flips, int32_t count, bool folded, bool independent)
{
    // The fold's gains path runs in float with FMA, and beats shaping the flips
    // one by one once they come more often than one frame in eight.
    const bool few = flips.count * (folded ? 8 : 4) <= count;
    if (folded) {
        if (few && independent)
            return ChunkPath::sparse;
        return repeats(flips) && flips.period == 2 ? ChunkPath::alternating : ChunkPath::gains;
    }
    // Without the fold the kept pattern costs no more than a copy, and it serves
    // every period up to its longest, however many flips the chunk has.
    const bool kept = flips.count > 0 && flips.period <= GainPattern::kMaxPeriod;
    return !kept && few && independent ? ChunkPath::sparse : ChunkPath::gains;
}

// The kept pattern serves the leap's period; a first flip beyond a whole period
// (the leap just shortened) or a longer period gets its gains spread.
inline const float* FlipEngine::chunkGains(const Flips& flips, float* scratch, int32_t count)
{
    const float* kept = flips.count > 0 ? gainPattern.gains(flips.first, flips.period, flips.gain) : nullptr;
    if (kept)
        return kept;
    spreadGains(flips, scratch, count);
    return scratch;
}

// Few flips: the flipped frames of every channel shaped first, from inputs
// that a shared buffer still holds, then every frame as if unflipped, then the
// flipped ones put back.
void FlipEngine::passSparse(const Flips& flips, const ChunkChannels& c, int32_t count, bool folded)
{
    // A sparse chunk flips at most one frame in four.
    float flipped[kMaxChannels][kGainChunk / 4];
    if (flips.count > 0) {
        shapeFlips(flips.gain, c.in[0], flips.first, flips.period, flips.count, folded, flipped[0]);
        if (c.in[1])
            shapeFlips(flips.gain, c.in[1], flips.first, flips.period, flips.count, folded, flipped[1]);
    }
    if (folded)
        foldUnityChannels(c.in[0], c.out[0], c.in[1], c.out[1], count, c.apart);
    else
        applyUnityChannels(c.in[0], c.out[0], c.in[1], c.out[1], count, c.apart);
    for (int32_t ch = 0; ch < kMaxChannels && c.in[ch]; ++ch)
        for (int32_t k = 0; k < flips.count; ++k)
            c.out[ch][flips.frame(k)] = flipped[ch][k];
}

// Every other frame flipped from the first flip on: the frames before it pass.
void FlipEngine::passAlternating(const Flips& flips, const ChunkChannels& c, int32_t count)
{
    if (flips.first > 0)
        foldUnityChannels(c.in[0], c.out[0], c.in[1], c.out[1], flips.first, c.apart);
    const int32_t f = flips.first;
    foldAlternatingChannels(flips.gain, c.in[0] + f, c.out[0] + f, c.in[1] ? c.in[1] + f : nullptr,
                            c.out[1] ? c.out[1] + f : nullptr, count - f, c.apart);
}

template <int32_t Channels> bool FlipEngine::buffersUsable(const float* const* inputs, float* const* outputs)
{
    if (!inputs || !outputs)
        return false;
    for (int32_t ch = 0; ch < Channels; ++ch)
        if (!inputs[ch] || !outputs[ch])
            return false;
    return true;
}

// A block of one chunk whose channels read only their own samples, as the
// short blocks of low-latency hosts come: no routing, no chunk loop, one
// kernel call. Out of line from the general path, whose registers and scratch
// arrays it then does not pay for.
template <int32_t Channels>
void FlipEngine::runShort(const float* in0, float* out0, const float* in1, float* out1, int32_t count,
                          FlipEngine& engine) noexcept
{
    // The kept pattern serves the leap's period from any frame of it, with or
    // without a flip in the block: the short blocks of a steady leap all take
    // one kernel, jumped to, whatever their flips.
    const Plan& plan = engine.plan;
    const int32_t start = engine.wait;
    const ShortKernel kernel = plan.shortKernel;
    // Folded flips at least kFewFlipsPeriod apart: at most kMaxFewFlips of them
    // in a short block.
    if (Channels == 2 && kernel == ShortKernel::fewFolded) {
        const Flips flips = engine.nextFlips(count);
        const FewFlips few{flips.first, flips.period, flips.count, flips.gain};
        return activeKernels->foldFewFlipsPair(in0, out0, in1, out1, count, few.packed());
    }
    if (Channels == 2 && kernel != ShortKernel::byFlips && start < plan.period &&
        engine.gainPattern.serves(plan.period, plan.gain)) {
        engine.advanceInPeriod(count);
        if (kernel == ShortKernel::alternating && start == 0)
            return activeKernels->foldAlternatingPair(in0, out0, in1, out1, count, plan.gain);
        const float* gains = engine.gainPattern.from(start);
        if (kernel == ShortKernel::gains)
            return activeKernels->applyGainsPair(in0, out0, in1, out1, count, gains);
        return activeKernels->applyNonzeroGainsFoldedPair(in0, out0, in1, out1, count, gains);
    }
    engine.runShortByFlips(in0, out0, in1, out1, count);
}

// The short blocks that the kept pattern cannot serve, those whose flips are
// few and folded, and mono ones.
void FlipEngine::runShortByFlips(const float* in0, float* out0, const float* in1, float* out1, int32_t count) noexcept
{
    const Flips flips = nextFlips(count);
    const bool folded = plan.folded;
    const ChunkPath path = choosePath(flips, count, folded, true);
    if (path == ChunkPath::gains) {
        const float* kept = flips.count > 0 ? gainPattern.gains(flips.first, flips.period, flips.gain) : nullptr;
        if (!kept)
            applySpreadGains(flips, in0, out0, in1, out1, count, folded);
        else if (folded)
            applyGainsFoldedChannels(kept, flips.gain != 0.0f, in0, out0, in1, out1, count, true);
        else
            applyGainsChannels(kept, in0, out0, in1, out1, count, true);
        return;
    }
    const ChunkChannels c{{in0, in1}, {out0, out1}, true};
    if (path == ChunkPath::sparse)
        passSparse(flips, c, count, folded);
    else
        passAlternating(flips, c, count);
}

void FlipEngine::applySpreadGains(const Flips& flips, const float* in0, float* out0, const float* in1, float* out1,
                                  int32_t count, bool folded)
{
    float gains[kGainChunk];
    spreadGains(flips, gains, count);
    if (folded)
        applyGainsFoldedChannels(gains, flips.gain != 0.0f, in0, out0, in1, out1, count, true);
    else
        applyGainsChannels(gains, in0, out0, in1, out1, count, true);
}

// Whether a block's channels read only their own samples: in place, or every
// output apart from every input but its own.
template <int32_t Channels> inline bool channelsApart(const float* const* inputs, float* const* outputs, int32_t frames)
{
    if (Channels == 1)
        return independentBuffers(inputs[0], outputs[0], frames);
    if (inputs[0] == outputs[0] && inputs[1] == outputs[1])
        return inputs[0] != inputs[1];
    return independentBuffers(inputs[0], outputs[0], frames) && independentBuffers(inputs[1], outputs[1], frames) &&
           !overlaps(outputs[0], inputs[1], frames) && !overlaps(outputs[1], inputs[0], frames);
}

template <int32_t Channels>
inline bool FlipEngine::isShort(const float* const* inputs, float* const* outputs, int32_t frames)
{
    return frames > 0 && frames <= kGainChunk && buffersUsable<Channels>(inputs, outputs) &&
           channelsApart<Channels>(inputs, outputs, frames);
}

template <bool Accumulate, int32_t Channels>
void FlipEngine::run(const float* const* inputs, float* const* outputs, int32_t frames)
{
    if (frames <= 0 || !buffersUsable<Channels>(inputs, outputs))
        return;
    const Routing routing = route<Channels>(inputs, outputs, frames);
    const bool independent = routing.independent, saveSecondInput = routing.saveSecondInput;
    // The channels in the order they are worked; a mono chunk has no second.
    const int32_t first = routing.reversed ? 1 : 0;
    float scratchGains[kGainChunk];
    float savedInput[kGainChunk];
    for (int32_t start = 0; start < frames; start += kGainChunk) {
        const int32_t count = frames - start < kGainChunk ? frames - start : kGainChunk;
        if (!planIsCurrent())
            refreshPlan();
        const Flips flips = nextFlips(count);
        const bool folded = plan.folded;
        const ChunkPath path = Accumulate ? ChunkPath::gains : choosePath(flips, count, folded, independent);
        const float* gains = path == ChunkPath::gains ? chunkGains(flips, scratchGains, count) : nullptr;
        ChunkChannels c{{inputs[first] + start, nullptr}, {outputs[first] + start, nullptr}, routing.apart};
        if (Channels == 2) {
            c.in[1] = inputs[1 - first] + start;
            c.out[1] = outputs[1 - first] + start;
        }
        if (Channels == 2 && saveSecondInput) {
            std::memcpy(savedInput, c.in[1], sizeof(float) * static_cast<size_t>(count));
            c.in[1] = savedInput;
        }
        if (Accumulate) {
            for (int32_t k = 0; k < Channels; ++k)
                accumulateGains(gains, c.in[k], c.out[k], count, folded);
        } else if (path == ChunkPath::sparse) {
            passSparse(flips, c, count, folded);
        } else if (path == ChunkPath::alternating) {
            passAlternating(flips, c, count);
        } else if (folded) {
            applyGainsFoldedChannels(gains, flips.gain != 0.0f, c.in[0], c.out[0], c.in[1], c.out[1], count, c.apart);
        } else {
            applyGainsChannels(gains, c.in[0], c.out[0], c.in[1], c.out[1], count, c.apart);
        }
    }
}

template <bool Accumulate>
void FlipEngine::runAny(const float* const* inputs, float* const* outputs, int32_t frames) noexcept
{
    if (channels == 2)
        run<Accumulate, 2>(inputs, outputs, frames);
    else
        run<Accumulate, 1>(inputs, outputs, frames);
}

// Every way out a jump, so that a short block's call keeps no frame of its own.
inline void FlipEngine::replaceWithPlan(const float* const* inputs, float* const* outputs, int32_t frames)
{
    if (channels == 2 && isShort<2>(inputs, outputs, frames))
        return runShort<2>(inputs[0], outputs[0], inputs[1], outputs[1], frames, *this);
    if (channels == 1 && isShort<1>(inputs, outputs, frames))
        return runShort<1>(inputs[0], outputs[0], nullptr, nullptr, frames, *this);
    return runAny<false>(inputs, outputs, frames);
}

void FlipEngine::replaceAfterChange(const float* const* inputs, float* const* outputs, int32_t frames) noexcept
{
    refreshPlan();
    replaceWithPlan(inputs, outputs, frames);
}

void FlipEngine::processReplacing(const float* const* inputs, float* const* outputs, int32_t frames) noexcept
{
    if (!planIsCurrent())
        return replaceAfterChange(inputs, outputs, frames);
    return replaceWithPlan(inputs, outputs, frames);
}

void FlipEngine::process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept
{
    runAny<true>(inputs, outputs, frames);
}
