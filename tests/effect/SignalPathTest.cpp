// The effect's output, bit for bit against the reference model and the worked examples.
#include "EffectFixture.h"

#include "effect/GainKernels.h"
#include "fixtures/FloatMode.h"
#include "fixtures/ReferenceModel.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using Buffers = ReferenceModel::Buffers;

Buffers constant(int channels, int frames, float value) { return Buffers(channels, std::vector<float>(frames, value)); }

Buffers noise(int channels, int frames, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.2f, 1.2f);
    Buffers b(channels, std::vector<float>(frames));
    for (auto& channel : b)
        for (float& s : channel)
            s = dist(rng);
    // Zeros of both signs and full scale, where implode's sign rule matters.
    for (auto& channel : b)
        for (int i = 0; i < frames; i += 7) {
            channel[i] = (i % 3 == 0) ? 0.0f : (i % 3 == 1) ? -0.0f : 1.0f;
        }
    return b;
}

// The noise with the values where a mode or a shortcut would show mixed in:
// subnormals of both signs, zeros, NaNs (a signalling one too) unless left
// out, infinities, and quiet samples whose fold lands near a rounding midpoint.
// Outputs that process() adds to hold no NaN: which of two NaNs a sum keeps is
// the compiler's choice of operand order, in the model as in the effect.
Buffers noiseWithEveryKindOfValue(int channels, int frames, unsigned seed, bool withNaNs)
{
    auto fromBits = [](uint32_t bits) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float special[] = {1e-40f,
                             -1e-40f,
                             fromBits(1),
                             fromBits(0x807fffffu),
                             0.0f,
                             -0.0f,
                             std::nanf(""),
                             -std::nanf(""),
                             fromBits(0x7fa00001u),
                             inf,
                             -inf,
                             1.1754944e-38f,
                             3e38f,
                             1e-30f,
                             2.98023224e-8f,
                             -0.015625f};
    Buffers b = noise(channels, frames, seed);
    std::mt19937 rng(seed * 3 + 1);
    std::uniform_real_distribution<float> quiet(-0.02f, 0.02f);
    for (auto& channel : b)
        for (int i = 0; i < frames; ++i) {
            const unsigned pick = rng() % 8;
            if (pick == 0) {
                const float value = special[rng() % std::size(special)];
                channel[i] = withNaNs || !std::isnan(value) ? value : 1e-40f;
            } else if (pick == 1)
                channel[i] = quiet(rng);
        }
    return b;
}

std::vector<float*> pointers(Buffers& b, int offset = 0)
{
    std::vector<float*> p;
    for (auto& channel : b)
        p.push_back(channel.data() + offset);
    return p;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectBitEqual(const Buffers& actual, const Buffers& expected, const std::string& what)
{
    for (size_t ch = 0; ch < expected.size(); ++ch)
        for (size_t i = 0; i < expected[ch].size(); ++i)
            if (!sameBits(actual[ch][i], expected[ch][i])) {
                ADD_FAILURE() << what << ": channel " << ch << " frame " << i << " got " << actual[ch][i]
                              << " expected " << expected[ch][i];
                return;
            }
}

class SignalPathTest : public EffectTest {
protected:
    void replacing(Buffers& in, Buffers& out, int start, int frames)
    {
        auto i = pointers(in, start), o = pointers(out, start);
        effect->processReplacing(effect, i.data(), o.data(), frames);
    }
    void accumulating(Buffers& in, Buffers& out, int start, int frames)
    {
        auto i = pointers(in, start), o = pointers(out, start);
        effect->process(effect, i.data(), o.data(), frames);
    }
    void setBoth(ReferenceModel& model, float leap, float polarize, float implode)
    {
        set(0, leap);
        set(1, polarize);
        set(2, implode);
        model.leap = leap;
        model.polarize = polarize;
        model.implode = implode;
    }
    void matchReference(const std::string& kernels, FloatMode mode, bool everyKindOfValue);
    // One call made in the mode, which the effect must hand back as it found it.
    template <class Call> void inMode(FloatMode mode, Call call)
    {
        ScopedFloatMode scoped(mode);
        const uint64_t before = controlWords();
        call();
        const uint64_t after = controlWords();
        ASSERT_EQ(after, before) << "the call changed the control word, in " << mode.name();
    }
    std::vector<float> firstChannelOfConstantOne(int frames)
    {
        Buffers in = constant(kExpected.channels, frames, 1.0f), out = constant(kExpected.channels, frames, 9.0f);
        replacing(in, out, 0, frames);
        return out[0];
    }
};

} // namespace

struct WorkedExample {
    float leap;
    float polarize;
    std::vector<int> flipped; // frames among the first 170 that come out as the flip gain
    float flipValue;
};

TEST_F(SignalPathTest, WorkedExamplesOnConstantInput)
{
    const WorkedExample examples[] = {
        {0.0f, 1.0f, {0, 2, 4, 6, 168}, -1.0f},
        {0.06f, 1.0f, {0, 3, 6, 9, 168}, -1.0f},
        {0.1f, 1.0f, {0, 4, 8, 12, 168}, -1.0f},
        {1.0f, 1.0f, {0, 82, 164}, -1.0f},
        {0.0f, 0.5f, {0, 2, 4, 168}, 0.0f},
        {0.0f, 0.25f, {0, 2}, 0.5f},
        {0.0f, 0.75f, {0, 2}, -0.5f},
        {0.0f, 0.0f, {0, 2}, 1.0f},
    };
    for (const WorkedExample& e : examples) {
        TearDown();
        SetUp();
        set(0, e.leap);
        set(1, e.polarize);
        const auto out = firstChannelOfConstantOne(170);
        const int period = ReferenceModel::leapLength(e.leap) + 1;
        for (int i = 0; i < 170; ++i) {
            const float expected = i % period == 0 ? e.flipValue : 1.0f;
            ASSERT_EQ(out[i], expected) << "leap " << e.leap << " polarize " << e.polarize << " frame " << i;
        }
        for (int frame : e.flipped)
            EXPECT_EQ(out[frame], e.flipValue);
    }
}

TEST_F(SignalPathTest, LeapChangeWaitsForTheRunningCountdown)
{
    set(0, 1.0f);
    set(1, 1.0f);
    Buffers in = constant(kExpected.channels, 200, 1.0f), out = constant(kExpected.channels, 200, 0.0f);
    replacing(in, out, 0, 1);
    set(0, 0.0f);
    replacing(in, out, 1, 199);
    for (int i = 0; i < 200; ++i) {
        const bool flipped = i == 0 || (i >= 82 && (i - 82) % 2 == 0);
        for (int ch = 0; ch < kExpected.channels; ++ch)
            ASSERT_EQ(out[ch][i], flipped ? -1.0f : 1.0f) << "frame " << i;
    }
}

TEST_F(SignalPathTest, ImplodeFoldsEverySample)
{
    set(2, 1.0f);
    const float inputs[] = {0.25f, -0.25f, 1.0f, -1.0f, 0.0f, -0.0f};
    // Frame 0 flips with gain 0 at the default polarize; use gain +1 (polarize 0) and -1 (polarize 1).
    for (float polarize : {0.0f, 1.0f}) {
        TearDown();
        SetUp();
        set(2, 1.0f);
        set(1, polarize);
        set(0, 1.0f); // 81 unflipped frames after frame 0
        Buffers in(kExpected.channels), out(kExpected.channels);
        for (auto& ch : in) {
            ch.assign(std::begin(inputs), std::end(inputs));
            ch.insert(ch.begin(), 0.25f); // frame 0 is the flipped one
        }
        out = constant(kExpected.channels, 7, 5.0f);
        replacing(in, out, 0, 7);
        EXPECT_EQ(out[0][0], polarize == 0.0f ? 0.75f : -0.75f);
        const float expected[] = {0.75f, -0.75f, 0.0f, 0.0f, -1.0f, -1.0f};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(out[0][i + 1], expected[i]) << "input " << inputs[i];
    }
}

TEST_F(SignalPathTest, SilenceWithImplodeBecomesMinusOneEverywhere)
{
    set(2, 0.75f);
    Buffers in = constant(kExpected.channels, 64, 0.0f), out = constant(kExpected.channels, 64, 3.0f);
    replacing(in, out, 0, 64);
    for (const auto& channel : out)
        for (float s : channel)
            ASSERT_EQ(s, -1.0f);
}

TEST_F(SignalPathTest, AccumulatingAddsToTheOutput)
{
    Buffers in = constant(kExpected.channels, 50, 0.0f), out = constant(kExpected.channels, 50, 0.5f);
    accumulating(in, out, 0, 50);
    for (const auto& channel : out)
        for (float s : channel)
            ASSERT_EQ(s, 0.5f);
}

TEST_F(SignalPathTest, EmptyOrNegativeBlocksLeaveEverythingAlone)
{
    set(1, 1.0f);
    Buffers in = constant(kExpected.channels, 4, 1.0f), out = constant(kExpected.channels, 4, 7.0f);
    replacing(in, out, 0, 0);
    replacing(in, out, 0, -5);
    accumulating(in, out, 0, -1);
    EXPECT_EQ(out[0][0], 7.0f);
    replacing(in, out, 0, 4);
    EXPECT_EQ(out[0][0], -1.0f) << "the pattern did not advance";
    EXPECT_EQ(out[0][1], 1.0f);
}

TEST_F(SignalPathTest, NullBuffersAreIgnored)
{
    effect->processReplacing(effect, nullptr, nullptr, 64);
    effect->process(effect, nullptr, nullptr, 64);
    std::vector<float*> none(kExpected.channels, nullptr);
    effect->processReplacing(effect, none.data(), none.data(), 64);
    set(1, 1.0f);
    EXPECT_EQ(firstChannelOfConstantOne(2)[0], -1.0f) << "ignored calls did not advance the pattern";
}

// A NaN polarize mutes the flipped frames instead of poisoning the stream; one
// beyond 0 to 1 acts as the nearer end, so that no gain exceeds 1 and no finite
// sample, however large, becomes infinite, with the fold on or off.
TEST_F(SignalPathTest, PolarizeBeyondItsRangeKeepsEverySampleFinite)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float top = std::numeric_limits<float>::max();
    const struct {
        float polarize;
        float gain;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {inf, -1.0f},
        {3e38f, -1.0f},
        {1e38f, -1.0f},
        {5.0f, -1.0f},
        {-3.0f, 1.0f},
        {-1e38f, 1.0f},
        {-inf, 1.0f},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        set(1, c.polarize);
        const auto out = firstChannelOfConstantOne(4);
        EXPECT_EQ(out[0], c.gain) << c.polarize;
        EXPECT_EQ(out[1], 1.0f) << c.polarize;
        for (float implode : {0.0f, 1.0f}) {
            set(2, implode);
            Buffers in = constant(kExpected.channels, 64, top), out2 = constant(kExpected.channels, 64, 0.0f);
            for (int i = 0; i < 64; i += 2)
                in[0][static_cast<size_t>(i)] = -top;
            replacing(in, out2, 0, 64);
            for (const auto& channel : out2)
                for (float sample : channel)
                    ASSERT_TRUE(std::isfinite(sample)) << "polarize " << c.polarize << ", implode " << implode;
        }
    }
}

struct Setting {
    float leap, polarize, implode;
};

// Random block splits, mixing process and processReplacing, in place and not,
// with parameter changes between blocks: every sample must match the model,
// through every kernel set that the CPU has.
TEST_F(SignalPathTest, MatchesTheReferenceBitForBit)
{
    for (KernelSet set : {KernelSet::avx512, KernelSet::avxFma, KernelSet::avx, KernelSet::sse2})
        if (useKernels(set) == set)
            matchReference(std::string(kernelSetName(set)) + " kernels", FloatMode{}, false);
    useKernels(KernelSet::avx512);
}

// Hosts call in any floating-point mode: every path must then give what the
// reference arithmetic gives in that mode (under DAZ a subnormal input is a
// zero of its sign on every path), and leave the mode as it was.
TEST_F(SignalPathTest, MatchesTheReferenceInEveryFloatingPointMode)
{
    for (KernelSet set : {KernelSet::avx512, KernelSet::avxFma, KernelSet::avx, KernelSet::sse2})
        if (useKernels(set) == set)
            for (const FloatMode& mode : kFloatModes)
                matchReference(std::string(kernelSetName(set)) + " kernels, " + mode.name(), mode, true);
    useKernels(KernelSet::avx512);
}

void SignalPathTest::matchReference(const std::string& kernels, FloatMode mode, bool everyKindOfValue)
{
    const Setting settings[] = {
        {0.0f, 0.5f, 0.0f},  {0.06f, 1.0f, 0.0f},  {0.5f, 0.3f, 0.0f},     {1.0f, 0.9f, 0.0f},  {0.2f, 0.0f, 1.0f},
        {0.3f, 1.0f, 0.51f}, {0.77f, 0.61f, 0.5f}, {0.999f, 0.123f, 0.8f}, {0.05f, 0.7f, 1.0f}, {2.0f, 0.4f, 0.0f},
    };
    // The effect works in chunks of 512 frames: blocks just below, at and above
    // one and two chunks go first, in turn through each way of processing, then
    // random blocks of up to about three chunks.
    const int chunkEdges[] = {511, 512, 513, 1025};
    std::mt19937 rng(1234);
    for (int round = 0; round < 12; ++round) {
        TearDown();
        SetUp();
        ReferenceModel model;
        model.mode = mode;
        const int frames = 12000;
        Buffers in = everyKindOfValue ? noiseWithEveryKindOfValue(kExpected.channels, frames, 99 + round, true)
                                      : noise(kExpected.channels, frames, 99 + round);
        Buffers out = everyKindOfValue ? noiseWithEveryKindOfValue(kExpected.channels, frames, 7 + round, false)
                                       : noise(kExpected.channels, frames, 7 + round);
        Buffers expected = out;
        int frame = 0;
        for (int blockNumber = 0; frame < frames; ++blockNumber) {
            const Setting& s = settings[rng() % std::size(settings)];
            setBoth(model, s.leap, s.polarize, s.implode);
            const bool edge = blockNumber < static_cast<int>(std::size(chunkEdges));
            const int wanted = edge ? chunkEdges[(blockNumber + round) % std::size(chunkEdges)] : 1 + rng() % 1500;
            const int block = std::min<int>(frames - frame, wanted);
            const unsigned way = rng() % 3;
            switch (edge ? (blockNumber + round / 4) % 3 : way) {
            case 0:
                inMode(mode, [&] { replacing(in, out, frame, block); });
                model.processReplacing(in, expected, frame, block);
                break;
            case 1:
                inMode(mode, [&] { accumulating(in, out, frame, block); });
                model.process(in, expected, frame, block);
                break;
            default: {
                // In place: the input buffers are the outputs.
                Buffers copy = in;
                auto p = pointers(copy, frame);
                inMode(mode, [&] { effect->processReplacing(effect, p.data(), p.data(), block); });
                model.processReplacing(in, expected, frame, block);
                for (int ch = 0; ch < kExpected.channels; ++ch)
                    std::copy(copy[ch].begin() + frame, copy[ch].begin() + frame + block, out[ch].begin() + frame);
                break;
            }
            }
            frame += block;
        }
        expectBitEqual(out, expected, kernels + ", round " + std::to_string(round));
    }
}

TEST_F(SignalPathTest, SplittingABlockChangesNothing)
{
    set(0, 0.33f);
    set(1, 0.9f);
    Buffers in = noise(kExpected.channels, 20, 5);
    Buffers whole = constant(kExpected.channels, 20, 0.0f), split = whole;
    replacing(in, whole, 0, 20);
    TearDown();
    SetUp();
    set(0, 0.33f);
    set(1, 0.9f);
    replacing(in, split, 0, 10);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 96000.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    replacing(in, split, 10, 10);
    expectBitEqual(split, whole, "10 + 10 frames");
}

TEST_F(SignalPathTest, BothChannelsFlipOnTheSameFrames)
{
    if (kExpected.channels < 2)
        GTEST_SKIP() << "mono build";
    set(1, 1.0f);
    set(0, 0.1f);
    Buffers in = constant(2, 40, 1.0f), out = constant(2, 40, 0.0f);
    in[1].assign(40, 0.5f);
    replacing(in, out, 0, 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(out[0][i] < 0, out[1][i] < 0) << i;
}
