// The per-sample kernels and the kept gain pattern, on the values where a
// shortcut would show: signed zeros, subnormals, infinities, NaNs, and tiny
// products whose fold lands next to a rounding midpoint of float.
#include "effect/GainKernels.h"
#include "effect/GainPattern.h"
#include "fixtures/FloatMode.h"
#include "fixtures/ReferenceModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Copies the bits unchanged, so patterns with no decimal literal can be written, such as
// 0x7fa00001: exponent all ones and top fraction bit clear, a signalling NaN.
float fromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Stricter than == in one way and looser in another: 0.0 and -0.0 differ here, while a NaN matches
// a NaN of the same bits.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The fold of gain x input as the reference computes it, rounded to float.
float referenceFold(float gain, float input)
{
    ReferenceModel model;
    model.implode = 1.0f;
    return static_cast<float>(model.shape(gain, input));
}

// The tiny -1e-20 drives products down to the subnormals and below, 3.5 takes them past 1,
// 0.999999 sits just under the gain of an unflipped frame, and 0.0 and -0.0 are both here because
// the comparison tells their results apart.
constexpr float kGains[] = {-0.6f, 1.0f, -1.0f, 0.3f, 3.5f, -1e-20f, 0.0f, -0.0f, 0.999999f};

// The same gains with none of them 0, for the kernels that may assume so.
float nonzeroGain(float gain) { return gain == 0.0f ? 0.75f : gain; }

// applyGainsFolded told that no gain is 0, on gains made so.
void applyNonzeroGainsFolded(const float* gains, const float* in, float* out, int32_t count)
{
    // Works on a copy: the final true is a promise to the kernel, so no gain may be 0 when it is
    // given, and the caller's gains stay as they are.
    std::vector<float> nonzero(gains, gains + count);
    for (float& g : nonzero)
        g = nonzeroGain(g);
    applyGainsFolded(nonzero.data(), in, out, count, true);
}

// Inputs that matter for the fold, then random bit patterns of every kind.
std::vector<float> hardInputs()
{
    const float inf = std::numeric_limits<float>::infinity();
    // 1e-40 is subnormal, 2.98023224e-8 is 2^-25 and 0.015625 is 2^-6, with 0.0156249991 just
    // below it. These values come first so that short spans reach them too: span {5, 16} covers
    // entries 5 to 20, from -0.25 to 1.5e38.
    std::vector<float> v = {0.0f,
                            -0.0f,
                            1.0f,
                            -1.0f,
                            0.25f,
                            -0.25f,
                            1e-40f,
                            -1e-40f,
                            1e-30f,
                            -1e-30f,
                            inf,
                            -inf,
                            std::nanf(""),
                            -std::nanf(""),
                            fromBits(0x7fa00001u),
                            2.98023224e-8f,
                            -2.98023224e-8f,
                            0.015625f,
                            -0.015625f,
                            0.0156249991f,
                            1.5e38f};
    // Just around 2^-25, where 1 - b sits next to a midpoint between two floats.
    for (int k = -40; k <= 40; ++k)
        v.push_back(std::nextafter(2.98023224e-8f, 1.0f) + static_cast<float>(k) * 1e-15f);
    // The seed is fixed, so a failure repeats. So far there are 21 + 81 = 102 values, and 898 raw
    // patterns fill up to 1000; raw bits spread over the whole exponent range instead of
    // clustering near 1.
    std::mt19937 rng(77);
    while (v.size() < 1000)
        v.push_back(fromBits(static_cast<uint32_t>(rng())));
    // Another 1000 small values on both sides of 0.015625 and -0.015625 bring the total to 2000,
    // which the longest span (5 + 1500) stays within.
    std::uniform_real_distribution<float> quiet(-0.02f, 0.02f);
    for (int i = 0; i < 1000; ++i)
        v.push_back(quiet(rng));
    return v;
}

class KernelTest : public ::testing::TestWithParam<KernelSet> {
protected:
    void SetUp() override
    {
        // useKernels answers with the set now in use, so any answer but the one asked for means
        // the CPU cannot run it. Without the skip, the test would run on some other set and report
        // under this one's name.
        if (useKernels(GetParam()) != GetParam())
            GTEST_SKIP() << "the CPU lacks the " << kernelSetName(GetParam()) << " kernels";
    }
    // The chosen set outlives the test, so it is put back to the widest request here; GoogleTest
    // calls TearDown after a skipped or failed test as well.
    void TearDown() override { useKernels(KernelSet::avx512); }
};

std::string kernelsName(const ::testing::TestParamInfo<KernelSet>& info)
{
    // GoogleTest accepts only letters, digits and underscores in these names, and each must
    // differ. SSE2 takes the default, which also gives the function a value on every path.
    switch (info.param) {
    case KernelSet::avx512:
        return "avx512";
    case KernelSet::avxFma:
        return "avxFma";
    case KernelSet::avx:
        return "avx";
    default:
        return "sse2";
    }
}

void expectSame(const std::vector<float>& actual, const std::vector<float>& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        if (!sameBits(actual[i], expected[i])) {
            // Stops at the first difference, so a kernel that is wrong throughout gives one
            // message and not a thousand.
            ADD_FAILURE() << what << ": sample " << i << " got " << actual[i] << " expected " << expected[i];
            return;
        }
}

// Odd starts and lengths reach every head, vector body and tail; the long ones
// run across the effect's 512-frame chunk, once and twice.
struct Span {
    int offset, count;
};
// {0, 0} must touch nothing; 511, 512 and 513 stand just below, on and above one chunk, and 1025
// is two chunks and one frame.
constexpr Span kSpans[] = {{0, 1000}, {1, 999}, {3, 37},  {5, 16},   {2, 7},   {0, 0},
                           {0, 511},  {1, 512}, {3, 513}, {2, 1025}, {5, 1500}};

} // namespace

TEST_P(KernelTest, AlternatingFoldMatchesTheReferenceOnEveryKindOfValue)
{
    const std::vector<float> inputs = hardInputs();
    for (float gain : kGains)
        for (const Span& span : kSpans) {
            const float* in = inputs.data() + span.offset;
            // The 7.0 filling makes a sample that the kernel never writes show up as wrong.
            std::vector<float> expected(span.count), out(span.count, 7.0f);
            // Even and odd count from the span's own start, not from that of the inputs: with
            // offset 3, inputs[3] is frame 0 and takes the gain.
            for (int i = 0; i < span.count; ++i)
                expected[i] = i % 2 == 0 ? referenceFold(gain, in[i]) : referenceFold(1.0f, in[i]);
            foldAlternating(gain, in, out.data(), span.count);
            const std::string what = "gain " + std::to_string(gain) + " span " + std::to_string(span.offset);
            expectSame(out, expected, what);
            // In place, as hosts often run.
            std::vector<float> shared(in, in + span.count);
            foldAlternating(gain, shared.data(), shared.data(), span.count);
            expectSame(shared, expected, what + " in place");
        }
}

// Products whose fold, rounded once straight to float, differs from the double
// steps rounded twice: a kernel that skips the double steps must notice them.
struct DoubleRounding {
    uint32_t gain, input;
};
constexpr DoubleRounding kDoubleRoundings[] = {
    {0x3f090932u, 0xbbd47057u}, {0xbec6fb56u, 0xb8edd9d6u}, {0x3f1f9a22u, 0xbbecc3f1u}, {0x3e978fb0u, 0x3507207au},
    {0xbf298a0au, 0x351d0994u}, {0xbf677ecbu, 0xbc3b76e3u}, {0xbf3920ecu, 0x35c1985cu}, {0xbf30d31du, 0x3baf78cbu},
    {0x3f5712fcu, 0xba67ab3fu}, {0xbf736d17u, 0x3be6cab2u}, {0x3e3d9a78u, 0xb6786f33u}, {0x3f656136u, 0x3b45b593u},
    {0x3fc00000u, 0x5d800001u}, // 1.5 x 2^60 (1 + 2^-23): b is a float midpoint, far beyond 1
};

TEST_P(KernelTest, AlternatingFoldKeepsTheDoubleRoundings)
{
    for (const DoubleRounding& c : kDoubleRoundings) {
        const float gain = fromBits(c.gain), x = fromBits(c.input);
        // 32 frames can fill two vectors of 16 floats, with x in the even lanes and 0.5 between,
        // so each even lane has to notice the hard product.
        std::vector<float> in(32), out(32);
        for (int i = 0; i < 32; ++i)
            in[i] = i % 2 == 0 ? x : 0.5f;
        foldAlternating(gain, in.data(), out.data(), 32);
        const float want = referenceFold(gain, x);
        for (int i = 0; i < 32; i += 2)
            ASSERT_TRUE(sameBits(out[i], want))
                << "gain " << gain << " input " << x << " frame " << i << " got " << out[i] << " expected " << want;
    }
}

TEST_P(KernelTest, FoldedGainsKeepTheDoubleRoundings)
{
    for (const DoubleRounding& c : kDoubleRoundings) {
        const float gain = fromBits(c.gain), x = fromBits(c.input);
        std::vector<float> gains(32), in(32), out(32);
        // A step of 3 shares no factor with vector widths of 4, 8 or 16, so the hard product moves
        // through the lanes: for width 4, frames 0, 3, 6 and 9 are lanes 0, 3, 2 and 1.
        for (int i = 0; i < 32; ++i) {
            gains[i] = i % 3 == 0 ? gain : 1.0f;
            in[i] = i % 3 == 0 ? x : 0.5f;
        }
        applyGainsFolded(gains.data(), in.data(), out.data(), 32, true);
        const float want = referenceFold(gain, x);
        for (int i = 0; i < 32; i += 3)
            ASSERT_TRUE(sameBits(out[i], want))
                << "gain " << gain << " input " << x << " frame " << i << " got " << out[i] << " expected " << want;
    }
}

TEST_P(KernelTest, GainKernelsMatchTheReferenceOnEveryKindOfValue)
{
    const std::vector<float> inputs = hardInputs();
    const int n = static_cast<int>(inputs.size());
    // Gains repeat every 9 samples: input 6 (1e-40) meets 0.0, input 8 (1e-30) meets 0.999999 and
    // input 11 (minus infinity) meets -1.
    std::vector<float> gains(n);
    for (int i = 0; i < n; ++i)
        gains[i] = kGains[i % std::size(kGains)];
    std::vector<float> folded(n), foldedNonzero(n), multiplied(n), unity(n), timesOne(n);
    std::vector<float> wantFolded(n), wantFoldedNonzero(n), wantMultiplied(n), wantUnity(n), wantTimesOne(n);
    const ReferenceModel plain;
    for (int i = 0; i < n; ++i) {
        wantFolded[i] = referenceFold(gains[i], inputs[i]);
        wantFoldedNonzero[i] = referenceFold(nonzeroGain(gains[i]), inputs[i]);
        // Two 24-bit significands multiply to at most 48 bits, which a double holds exactly, so
        // the outer cast does the only rounding.
        wantMultiplied[i] = static_cast<float>(static_cast<double>(gains[i]) * static_cast<double>(inputs[i]));
        wantUnity[i] = referenceFold(1.0f, inputs[i]);
        // Not a copy: a signalling NaN comes out quiet, as from the reference's product.
        wantTimesOne[i] = static_cast<float>(plain.shape(1.0f, inputs[i]));
    }
    // No promise about zeros is given here, so the kernel has to handle the 0.0 and -0.0 among the
    // gains itself.
    applyGainsFolded(gains.data(), inputs.data(), folded.data(), n);
    applyNonzeroGainsFolded(gains.data(), inputs.data(), foldedNonzero.data(), n);
    applyGains(gains.data(), inputs.data(), multiplied.data(), n);
    foldUnity(inputs.data(), unity.data(), n);
    applyUnity(inputs.data(), timesOne.data(), n);
    expectSame(folded, wantFolded, "applyGainsFolded");
    expectSame(foldedNonzero, wantFoldedNonzero, "applyGainsFolded, no gain 0");
    expectSame(multiplied, wantMultiplied, "applyGains");
    expectSame(unity, wantUnity, "foldUnity");
    expectSame(timesOne, wantTimesOne, "applyUnity");
}

TEST_P(KernelTest, ShapedFlipsAreTheFramesAPeriodApart)
{
    const std::vector<float> inputs = hardInputs();
    for (bool fold : {false, true}) {
        float results[40];
        // First flip 3, period 7, 40 flips: the results are packed one after another, so
        // results[0] comes from inputs[3], results[1] from inputs[10] and results[39] from
        // inputs[276].
        shapeFlips(-0.6f, inputs.data(), 3, 7, 40, fold, results);
        for (int k = 0; k < 40; ++k) {
            const float x = inputs[3 + 7 * k];
            const float product = static_cast<float>(static_cast<double>(-0.6f) * static_cast<double>(x));
            const float want = fold ? referenceFold(-0.6f, x) : product;
            ASSERT_TRUE(sameBits(results[k], want)) << "flip " << k << (fold ? " folded" : "");
        }
    }
}

// A kernel as the tests drive it, and what it must do to sample i of value x.
struct OverlapCase {
    const char* name;
    // Plain function pointers, which lambdas convert to only when they capture nothing. One
    // signature for every kernel lets a single loop drive them all, so some arguments go unused.
    void (*run)(const float* gains, const float* in, float* out, int32_t count);
    float (*expect)(int i, float gain, float x);
};

constexpr float kAlternatingGain = -0.6f;
// The few flips' kernel: flips from frame 3 on, 29 apart, as few as it takes
// (1,500 samples have 52 of them).
constexpr int32_t kFewFirst = 3, kFewPeriod = 29;

const OverlapCase kOverlapCases[] = {
    {"applyUnity", [](const float*, const float* in, float* out, int32_t n) { applyUnity(in, out, n); },
     [](int, float, float x) { return static_cast<float>(ReferenceModel().shape(1.0f, x)); }},
    {"applyGains", [](const float* g, const float* in, float* out, int32_t n) { applyGains(g, in, out, n); },
     [](int, float g, float x) { return static_cast<float>(static_cast<double>(g) * static_cast<double>(x)); }},
    {"foldUnity", [](const float*, const float* in, float* out, int32_t n) { foldUnity(in, out, n); },
     [](int, float, float x) { return referenceFold(1.0f, x); }},
    {"applyGainsFolded",
     [](const float* g, const float* in, float* out, int32_t n) { applyGainsFolded(g, in, out, n); },
     [](int, float g, float x) { return referenceFold(g, x); }},
    {"applyGainsFolded, no gain 0", applyNonzeroGainsFolded,
     [](int, float g, float x) { return referenceFold(nonzeroGain(g), x); }},
    {"foldAlternating",
     [](const float*, const float* in, float* out, int32_t n) { foldAlternating(kAlternatingGain, in, out, n); },
     [](int i, float, float x) { return i % 2 == 0 ? referenceFold(kAlternatingGain, x) : referenceFold(1.0f, x); }},
};

// Buffers that overlap without being the same: each sample must see the ones
// written before it, as one sample at a time gives.
TEST_P(KernelTest, PartlyOverlappingBuffersGoOneSampleAtATime)
{
    const std::vector<float> inputs = hardInputs();
    // The margin must be at least the largest shift: with 8, output shifted by 7 ends at 8 + 7 +
    // 200 = 215 of 216 samples, and shifted by -5 it starts at 3.
    const int count = 200, margin = 8;
    std::vector<float> gains(count);
    for (int i = 0; i < count; ++i)
        gains[i] = kGains[i % std::size(kGains)];
    for (const OverlapCase& k : kOverlapCases)
        for (int shift : {1, 3, 7, -1, -5}) {
            std::vector<float> buffer(inputs.begin() + 11, inputs.begin() + 11 + count + 2 * margin);
            std::vector<float> expected = buffer;
            // Reading and writing the same vector in rising order is the point: at shift 1, sample
            // 0 writes element 9 and sample 1 reads it, so results feed forward. At a negative
            // shift the writes land behind the reads, and each input is still untouched when its
            // turn comes.
            for (int i = 0; i < count; ++i)
                expected[margin + shift + i] = k.expect(i, gains[i], expected[margin + i]);
            k.run(gains.data(), buffer.data() + margin, buffer.data() + margin + shift, count);
            // The whole buffer is compared, margins included, so a write outside the output range
            // shows too.
            expectSame(buffer, expected, std::string(k.name) + " shifted by " + std::to_string(shift));
        }
}

// A pair form on both channels of one input: the second channel's output must
// equal the first's, which the case then checks against the reference.
template <class Extra>
void runPair(PairKernel<Extra>(KernelTable::*form), const float* in, float* out, int32_t count, Extra extra)
{
    // Filled with 7.0 so that unwritten samples differ. The form is a member pointer into the
    // active table, and Extra stands for its last argument: a gains pointer, a single gain or a
    // packed word.
    std::vector<float> second(static_cast<size_t>(count), 7.0f);
    (activeKernels->*form)(in, out, in, second.data(), count, extra);
    for (int32_t i = 0; i < count; ++i)
        if (!sameBits(second[i], out[i])) {
            ADD_FAILURE() << "the second channel differs at sample " << i;
            return;
        }
}

// A kernel run on one span, and its result for sample i of value x by the
// reference in the given mode.
struct ModeCase {
    const char* name;
    void (*run)(const float* gains, const float* in, float* out, int32_t count);
    // Gets both models, set to the mode under test, and uses the one with or without the fold;
    // before is the output's old value, which only the accumulating kernels need.
    float (*expect)(const ReferenceModel& plain, const ReferenceModel& folding, int i, float gain, float x,
                    float before);
};

const ModeCase kModeCases[] = {
    {"applyUnity", [](const float*, const float* in, float* out, int32_t n) { applyUnity(in, out, n); },
     [](const ReferenceModel& m, const ReferenceModel&, int, float, float x, float) {
         // Uses rounded() instead of a cast, because the expectation is computed outside the
         // tested mode, where a cast would round by whatever mode is then in force.
         return m.rounded(m.shape(1.0f, x));
     }},
    {"applyGains", [](const float* g, const float* in, float* out, int32_t n) { applyGains(g, in, out, n); },
     [](const ReferenceModel& m, const ReferenceModel&, int, float g, float x, float) {
         return m.rounded(m.shape(g, x));
     }},
    {"foldUnity", [](const float*, const float* in, float* out, int32_t n) { foldUnity(in, out, n); },
     [](const ReferenceModel&, const ReferenceModel& f, int, float, float x, float) {
         return f.rounded(f.shape(1.0f, x));
     }},
    {"applyGainsFolded",
     [](const float* g, const float* in, float* out, int32_t n) { applyGainsFolded(g, in, out, n); },
     [](const ReferenceModel&, const ReferenceModel& f, int, float g, float x, float) {
         return f.rounded(f.shape(g, x));
     }},
    {"applyGainsFolded, no gain 0", applyNonzeroGainsFolded,
     [](const ReferenceModel&, const ReferenceModel& f, int, float g, float x, float) {
         return f.rounded(f.shape(nonzeroGain(g), x));
     }},
    {"foldAlternating",
     [](const float*, const float* in, float* out, int32_t n) { foldAlternating(kAlternatingGain, in, out, n); },
     [](const ReferenceModel&, const ReferenceModel& f, int i, float, float x, float) {
         return f.rounded(f.shape(i % 2 == 0 ? kAlternatingGain : 1.0f, x));
     }},
    {"applyGainsPair",
     [](const float* g, const float* in, float* out, int32_t n) {
         runPair(&KernelTable::applyGainsPair, in, out, n, g);
     },
     [](const ReferenceModel& m, const ReferenceModel&, int, float g, float x, float) {
         return m.rounded(m.shape(g, x));
     }},
    {"applyNonzeroGainsFoldedPair",
     [](const float* g, const float* in, float* out, int32_t n) {
         std::vector<float> nonzero(g, g + n);
         for (float& gain : nonzero)
             gain = nonzeroGain(gain);
         runPair(&KernelTable::applyNonzeroGainsFoldedPair, in, out, n, static_cast<const float*>(nonzero.data()));
     },
     [](const ReferenceModel&, const ReferenceModel& f, int, float g, float x, float) {
         return f.rounded(f.shape(nonzeroGain(g), x));
     }},
    {"foldAlternatingPair",
     [](const float*, const float* in, float* out, int32_t n) {
         runPair(&KernelTable::foldAlternatingPair, in, out, n, kAlternatingGain);
     },
     [](const ReferenceModel&, const ReferenceModel& f, int i, float, float x, float) {
         return f.rounded(f.shape(i % 2 == 0 ? kAlternatingGain : 1.0f, x));
     }},
    {"foldFewFlipsPair",
     [](const float*, const float* in, float* out, int32_t n) {
         // The third field is how many flips fit: for n = 37, (37 - 1 - 3) / 29 + 1 = 2, at frames
         // 3 and 32. The check for n > 3 is needed because division truncates towards zero: n = 0
         // would give -4 / 29 + 1 = 1 flip in an empty block.
         const FewFlips flips{kFewFirst, kFewPeriod, n > kFewFirst ? (n - 1 - kFewFirst) / kFewPeriod + 1 : 0,
                              kAlternatingGain};
         runPair(&KernelTable::foldFewFlipsPair, in, out, n, flips.packed());
     },
     [](const ReferenceModel&, const ReferenceModel& f, int i, float, float x, float) {
         const bool flipped = i >= kFewFirst && (i - kFewFirst) % kFewPeriod == 0;
         return f.rounded(f.shape(flipped ? kAlternatingGain : 1.0f, x));
     }},
    {"accumulateGains",
     [](const float* g, const float* in, float* out, int32_t n) { accumulateGains(g, in, out, n, false); },
     [](const ReferenceModel& m, const ReferenceModel&, int, float g, float x, float before) {
         // Old output and shaped input are added in double and rounded once; rounding the product
         // first could change the last bit.
         return m.rounded(static_cast<double>(m.read(before)) + m.shape(g, x));
     }},
    {"accumulateGains folded",
     [](const float* g, const float* in, float* out, int32_t n) { accumulateGains(g, in, out, n, true); },
     [](const ReferenceModel&, const ReferenceModel& f, int, float g, float x, float before) {
         return f.rounded(static_cast<double>(f.read(before)) + f.shape(g, x));
     }},
    {"shapeFlips",
     [](const float*, const float* in, float* out, int32_t n) { shapeFlips(kAlternatingGain, in, 0, 1, n, true, out); },
     [](const ReferenceModel&, const ReferenceModel& f, int, float, float x, float) {
         // First flip 0 and period 1 make every sample a flip, so the packed results line up with
         // the inputs.
         return f.rounded(f.shape(kAlternatingGain, x));
     }},
};

// Hosts call in any floating-point mode: each kernel must then give what the
// reference arithmetic gives in that mode, and hand the mode back unchanged.
TEST_P(KernelTest, EveryKernelMatchesTheReferenceInEveryFloatingPointMode)
{
    const std::vector<float> inputs = hardInputs();
    const int n = static_cast<int>(inputs.size());
    std::vector<float> gains(n), before(n);
    for (int i = 0; i < n; ++i) {
        gains[i] = kGains[i % std::size(kGains)];
        // Old output for the accumulating kernels: the inputs backwards, so sample 0 is added to
        // inputs[1999] and not to itself. For the other kernels it is only filling that must be
        // overwritten.
        before[i] = inputs[n - 1 - i];
    }
    for (const FloatMode& mode : kFloatModes) {
        ReferenceModel plain, folding;
        plain.mode = folding.mode = mode;
        folding.implode = 1.0f;
        for (const ModeCase& k : kModeCases)
            for (const Span& span : kSpans) {
                std::vector<float> out(before.begin() + span.offset, before.begin() + span.offset + span.count);
                std::vector<float> expected(span.count);
                // Must come before the run, which overwrites out, and stays outside the tested
                // mode, which the models reproduce from their own mode field.
                for (int i = 0; i < span.count; ++i)
                    expected[i] = k.expect(plain, folding, i, gains[span.offset + i], inputs[span.offset + i], out[i]);
                {
                    ScopedFloatMode scoped(mode);
                    const uint64_t words = controlWords();
                    k.run(gains.data() + span.offset, inputs.data() + span.offset, out.data(), span.count);
                    ASSERT_EQ(controlWords(), words) << k.name << " changed the control word in " << mode.name();
                }
                expectSame(out, expected,
                           std::string(k.name) + " in " + mode.name() + ", span " + std::to_string(span.offset) + "+" +
                               std::to_string(span.count));
            }
    }
}

// The few flips of a short block, with the products that a single rounding
// gets wrong, and gains of 0, whose products have no sign to fold by.
TEST_P(KernelTest, FewFlipsKeepTheDoubleRoundings)
{
    std::vector<DoubleRounding> cases(std::begin(kDoubleRoundings), std::end(kDoubleRoundings));
    cases.push_back({0x00000000u, 0x3f000001u});
    cases.push_back({0x80000000u, 0xbe800000u});
    // Flips fall at 5, 16, 27, 38, 49 and 60, and the count passed below agrees: (64 - 1 - 5) / 11
    // + 1 = 6.
    constexpr int32_t kFrames = 64, kFirst = 5, kPeriod = 11;
    for (const DoubleRounding& c : cases) {
        const float gain = fromBits(c.gain), x = fromBits(c.input);
        std::vector<float> in(kFrames, 0.5f), out(kFrames, 7.0f);
        for (int32_t at = kFirst; at < kFrames; at += kPeriod)
            in[at] = x;
        const FewFlips flips{kFirst, kPeriod, (kFrames - 1 - kFirst) / kPeriod + 1, gain};
        runPair(&KernelTable::foldFewFlipsPair, in.data(), out.data(), kFrames, flips.packed());
        // Frames between the flips are checked as well, so a flip written one place off cannot
        // pass.
        for (int32_t i = 0; i < kFrames; ++i) {
            const bool flipped = i >= kFirst && (i - kFirst) % kPeriod == 0;
            const float want = flipped ? referenceFold(gain, x) : referenceFold(1.0f, 0.5f);
            ASSERT_TRUE(sameBits(out[i], want))
                << "gain " << gain << " input " << x << " frame " << i << " got " << out[i] << " expected " << want;
        }
    }
}

// A kernel that returns with the wide registers' upper halves in use makes
// the host's SSE code after it pay on many CPUs: every kernel of every set
// clears them on the way out, whichever of its steps (wide, SSE2, one sample
// at a time) ran last.
TEST_P(KernelTest, KernelsLeaveTheWideRegistersClear)
{
    // Has to come before vzeroupper, an AVX instruction that a CPU without AVX cannot execute.
    if (!canSeeWideRegisterState())
        GTEST_SKIP() << "the CPU cannot tell whether the AVX state is in use";
    const std::vector<float> inputs = hardInputs();
    std::vector<float> gains(inputs.size(), -0.6f), out(inputs.size());
    for (const ModeCase& k : kModeCases)
        for (int count : {37, 1000}) {
            // Each run starts from cleared registers and the assertion confirms it, so a state in
            // use afterwards arose during the run.
            __asm__ volatile("vzeroupper");
            ASSERT_FALSE(wideRegistersInUse());
            k.run(gains.data(), inputs.data(), out.data(), count);
            EXPECT_FALSE(wideRegistersInUse()) << k.name << " over " << count << " samples";
        }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest,
                         ::testing::Values(KernelSet::avx512, KernelSet::avxFma, KernelSet::avx, KernelSet::sse2),
                         kernelsName);

// The pattern's flips must fall exactly on first, first + period, ... of the chunk.
TEST(GainPattern, FlipsFallWhereTheChunkHasThem)
{
    // One pattern serves all the rounds, so flips left over from an earlier period or start would
    // be found.
    GainPattern pattern;
    for (int period : {1, 2, 3, 29, 82, GainPattern::kMaxPeriod})
        for (int first : {0, 1, period / 2, period - 1}) {
            // A first flip at or past the period is refused by gains(), as the next test shows;
            // period 1 with first 1 is such a case.
            if (first >= period)
                continue;
            const float* gains = pattern.gains(first, period, -0.25f);
            ASSERT_NE(gains, nullptr) << "period " << period << " first " << first;
            for (int i = 0; i < GainPattern::kChunk; ++i) {
                const bool flipped = i >= first && (i - first) % period == 0;
                ASSERT_EQ(gains[i], flipped ? -0.25f : 1.0f)
                    << "period " << period << " first " << first << " frame " << i;
            }
        }
}

TEST(GainPattern, RefusesWhatItCannotServe)
{
    GainPattern pattern;
    EXPECT_EQ(pattern.gains(2, 2, 0.5f), nullptr) << "a whole period of unflipped frames comes first";
    EXPECT_EQ(pattern.gains(0, GainPattern::kMaxPeriod + 1, 0.5f), nullptr);
    EXPECT_EQ(pattern.gains(0, 0, 0.5f), nullptr);
    EXPECT_EQ(pattern.gains(-1, 4, 0.5f), nullptr);
}

TEST(GainPattern, ANewGainOrPeriodIsWrittenAtOnce)
{
    GainPattern pattern;
    EXPECT_EQ(pattern.gains(0, 2, 0.0f)[0], 0.0f);
    // -0.0 == 0.0 is true, so a pattern that compared gains by value would keep the old one;
    // signbit is used because EXPECT_EQ could not see the difference either.
    const float* negativeZero = pattern.gains(0, 2, -0.0f);
    EXPECT_TRUE(std::signbit(negativeZero[0])) << "-0.0 is a gain of its own";
    EXPECT_EQ(pattern.gains(0, 3, 0.5f)[3], 0.5f);
    EXPECT_EQ(pattern.gains(0, 3, 0.5f)[2], 1.0f);
    // Frame 3 was a flip at period 3 and is none at period 4, so the old 0.5 has to be gone.
    EXPECT_EQ(pattern.gains(0, 4, 0.5f)[3], 1.0f);
}

// A short block's few flips travel packed in one word: every field comes back,
// at the ends of its range, and the gain to the bit.
TEST(FewFlips, ComeBackFromTheirWordWhole)
{
    // Some of these gains could be spoilt by a numeric conversion or pass a comparison by value
    // wrongly: -0.0, a signalling NaN and a subnormal. With {100, 8, 52} the last flip lies at 100
    // + 51 x 8 = 508.
    const FewFlips cases[] = {{0, 8, 0, 1.0f},
                              {511, 511, 1, -0.0f},
                              {3, 29, kMaxFewFlips, -0.6f},
                              {100, 8, 52, fromBits(0x7fa00001u)},
                              {1, 9, 7, -1e-40f}};
    for (const FewFlips& c : cases) {
        const FewFlips back = FewFlips::unpacked(c.packed());
        EXPECT_EQ(back.first, c.first);
        EXPECT_EQ(back.period, c.period);
        EXPECT_EQ(back.count, c.count);
        EXPECT_TRUE(sameBits(back.gain, c.gain)) << c.gain;
    }
}
