#include "GainKernels.h"

#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Hosts run on CPUs with and without AVX, FMA and AVX-512: the wider kernels
// are picked at load time, and give the same bits as the SSE2 ones (the same
// IEEE operations lane by lane, or, for the fused ones, an exact argument
// below).
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define FW_AVX_KERNELS 1
#include <immintrin.h>
#endif

namespace {

// sign(b) x (1 - |b|) with 0 counting as negative, without a branch on the
// sign of the signal, which no predictor can guess.
inline double fold(double b)
{
    const double one = static_cast<double>(static_cast<int>(b > 0.0) * 2 - 1);
    return one - b;
}

inline double gained(float gain, float input) { return static_cast<double>(gain) * static_cast<double>(input); }

// The lane sets, and the loop that runs a kernel's steps from sample i while
// they fit and says where it stopped. A loop is compiled for the instructions
// of its steps' set, or they would not be inlined into it: the wide sets have
// loops of their own.
struct Scalar {};

// Always inline: called out of line from a wide set's kernel, its SSE code
// would run with the wide registers' upper halves in use, which on many CPUs
// costs a penalty there and, as the call left them so, in the host's code
// after the kernel returns.
template <class Step, class... Args>
inline __attribute__((always_inline)) int32_t runSteps(int32_t i, int32_t count, Args... args)
{
    for (; i + Step::kWidth <= count; i += Step::kWidth)
        Step::step(i, args...);
    return i;
}

// A step form may take both channels at once (pairStep): their loads before
// their stores, so that a channel's stores cannot hold up the other's loads
// where the buffers lie a few bytes apart modulo 4 kB, and what the channels
// share worked out once.
template <class Step, class = void> struct HasPairStep : std::false_type {
};
template <class Step> struct HasPairStep<Step, std::void_t<decltype(&Step::pairStep)>> : std::true_type {
};

// Step functions of each kernel, one lane set at a time; a kernel is the
// class template, and its specialisations are its forms.
template <class Lanes> struct ApplyUnity;
template <class Lanes> struct ApplyGains;
template <class Lanes> struct FoldUnity;
template <class Lanes> struct ApplyGainsFolded;
template <class Lanes> struct FoldAlternating;

// one is 1, hidden from the compiler, which would otherwise drop the multiply.
template <> struct ApplyUnity<Scalar> {
    static constexpr int32_t kWidth = 1;
    static void step(int32_t i, const float* in, float* out, float one) { out[i] = in[i] * one; }
};

// The product of two floats is exact in double, so rounding it to float once
// is the float product: the plain float multiply is bit-identical.
template <> struct ApplyGains<Scalar> {
    static constexpr int32_t kWidth = 1;
    static void step(int32_t i, const float* in, float* out, const float* gains) { out[i] = gains[i] * in[i]; }
};

// With gain 1, b is the float input itself, and s - b rounded once from double
// equals the float subtraction (double has more than twice float's precision),
// so float arithmetic is bit-identical here.
template <> struct FoldUnity<Scalar> {
    static constexpr int32_t kWidth = 1;
    static void step(int32_t i, const float* in, float* out, float) { out[i] = static_cast<float>(fold(in[i])); }
};

template <> struct ApplyGainsFolded<Scalar> {
    static constexpr int32_t kWidth = 1;
    static void step(int32_t i, const float* in, float* out, FoldedGains g)
    {
        out[i] = static_cast<float>(fold(gained(g.gains[i], in[i])));
    }
};

// Period 2: the unflipped half in float, as FoldUnity does, and only the
// flipped half in double.
template <> struct FoldAlternating<Scalar> {
    static constexpr int32_t kWidth = 1;
    static void step(int32_t i, const float* in, float* out, float gain)
    {
        out[i] = static_cast<float>(i % 2 == 0 ? fold(gained(gain, in[i])) : fold(in[i]));
    }
};

#if defined(__SSE2__)
struct Sse2 {};

// fold(b) of two doubles, the scalar steps lane by lane: the sign is 1 where b > 0, else -1.
inline __m128d foldPair(__m128d b)
{
    const __m128d positive = _mm_cmpgt_pd(b, _mm_setzero_pd());
    const __m128d sign = _mm_or_pd(_mm_set1_pd(1.0), _mm_andnot_pd(positive, _mm_set1_pd(-0.0)));
    return _mm_sub_pd(sign, b);
}

// fold(x) of four floats of gain 1, bit-identical in float (see FoldUnity).
inline __m128 foldUnityQuad(__m128 x)
{
    const __m128 positive = _mm_cmpgt_ps(x, _mm_setzero_ps());
    const __m128 sign = _mm_or_ps(_mm_set1_ps(1.0f), _mm_andnot_ps(positive, _mm_set1_ps(-0.0f)));
    return _mm_sub_ps(sign, x);
}

// b = gain x in in double, folded, rounded to float: the scalar steps, two lanes at a time.
inline __m128 foldGainedPairs(__m128 gains, __m128 in)
{
    auto half = [](__m128 g, __m128 x) { return _mm_cvtpd_ps(foldPair(_mm_mul_pd(_mm_cvtps_pd(g), _mm_cvtps_pd(x)))); };
    return _mm_movelh_ps(half(gains, in), half(_mm_movehl_ps(gains, gains), _mm_movehl_ps(in, in)));
}

template <> struct ApplyUnity<Sse2> {
    static constexpr int32_t kWidth = 4;
    static void step(int32_t i, const float* in, float* out, float one)
    {
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(in + i), _mm_set1_ps(one)));
    }
};

template <> struct ApplyGains<Sse2> {
    static constexpr int32_t kWidth = 4;
    static void step(int32_t i, const float* in, float* out, const float* gains)
    {
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(gains + i), _mm_loadu_ps(in + i)));
    }
};

template <> struct FoldUnity<Sse2> {
    static constexpr int32_t kWidth = 4;
    static void step(int32_t i, const float* in, float* out, float)
    {
        _mm_storeu_ps(out + i, foldUnityQuad(_mm_loadu_ps(in + i)));
    }
};

template <> struct ApplyGainsFolded<Sse2> {
    static constexpr int32_t kWidth = 4;
    static void step(int32_t i, const float* in, float* out, FoldedGains g)
    {
        _mm_storeu_ps(out + i, foldGainedPairs(_mm_loadu_ps(g.gains + i), _mm_loadu_ps(in + i)));
    }
};

// Eight frames, the even ones flipped: only those four go through double.
template <> struct FoldAlternating<Sse2> {
    static constexpr int32_t kWidth = 8;
    static void step(int32_t i, const float* in, float* out, float gain)
    {
        const __m128d g = _mm_set1_pd(gain);
        const __m128 a = _mm_loadu_ps(in + i), b = _mm_loadu_ps(in + i + 4);
        const __m128 flipped = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 passed = foldUnityQuad(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128 low = _mm_cvtpd_ps(foldPair(_mm_mul_pd(g, _mm_cvtps_pd(flipped))));
        const __m128 high = _mm_cvtpd_ps(foldPair(_mm_mul_pd(g, _mm_cvtps_pd(_mm_movehl_ps(flipped, flipped)))));
        const __m128 folded = _mm_movelh_ps(low, high);
        _mm_storeu_ps(out + i, _mm_unpacklo_ps(folded, passed));
        _mm_storeu_ps(out + i + 4, _mm_unpackhi_ps(folded, passed));
    }
};
#endif

// Only the kernels that say so have a form of their own for AVX with FMA; the
// others run their AVX form there. The same for AVX-512, whose others run
// their form for AVX with FMA.
template <template <class> class Kernel> constexpr bool kHasFusedForm = false;
template <template <class> class Kernel> constexpr bool kHasAvx512Form = false;

#if defined(FW_AVX_KERNELS)
KernelSet detectKernels()
{
    __builtin_cpu_init();
    // Also true only when the system saves the wide registers.
    if (!__builtin_cpu_supports("avx"))
        return KernelSet::sse2;
    if (!__builtin_cpu_supports("fma"))
        return KernelSet::avx;
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                        __builtin_cpu_supports("avx512dq");
    return avx512 ? KernelSet::avx512 : KernelSet::avxFma;
}

const KernelSet kCpuKernels = detectKernels();

struct Avx {};
struct AvxFma {};
struct Avx512 {};

// whereSet in the lanes whose mask has its sign bit set, whereClear elsewhere.
// In assembly: GCC 12 turns the blend's intrinsic into a branch per lane in
// code for AVX without AVX2.
__attribute__((target("avx"))) inline __m256 blendWhere(__m256 mask, __m256 whereSet, __m256 whereClear)
{
    __m256 blended;
    __asm__("vblendvps %3, %2, %1, %0" : "=x"(blended) : "x"(whereClear), "x"(whereSet), "x"(mask));
    return blended;
}

// 1 where mask is set, -1 elsewhere.
__attribute__((target("avx"))) inline __m256 oneWhere(__m256 mask)
{
    return blendWhere(mask, _mm256_set1_ps(1.0f), _mm256_set1_ps(-1.0f));
}

__attribute__((target("avx"))) inline __m256 foldUnityOctetAvx(__m256 x)
{
    return _mm256_sub_ps(oneWhere(_mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_GT_OQ)), x);
}

__attribute__((target("avx"))) inline __m256d foldQuadAvx(__m256d b)
{
    const __m256d sign = _mm256_or_pd(_mm256_set1_pd(1.0),
                                      _mm256_andnot_pd(_mm256_cmp_pd(b, _mm256_setzero_pd(), _CMP_GT_OQ),
                                                       _mm256_set1_pd(-0.0)));
    return _mm256_sub_pd(sign, b);
}

// fold(gain x in) of four floats, through double.
__attribute__((target("avx"))) inline __m128 foldGainedQuadAvx(__m256d gain, __m128 in)
{
    return _mm256_cvtpd_ps(foldQuadAvx(_mm256_mul_pd(gain, _mm256_cvtps_pd(in))));
}

template <> struct ApplyUnity<Avx> {
    static constexpr int32_t kWidth = 8;
    __attribute__((target("avx"))) static void step(int32_t i, const float* in, float* out, float one)
    {
        _mm256_storeu_ps(out + i, _mm256_mul_ps(_mm256_loadu_ps(in + i), _mm256_set1_ps(one)));
    }
};

template <> struct ApplyGains<Avx> {
    static constexpr int32_t kWidth = 8;
    __attribute__((target("avx"))) static void step(int32_t i, const float* in, float* out, const float* gains)
    {
        _mm256_storeu_ps(out + i, _mm256_mul_ps(_mm256_loadu_ps(gains + i), _mm256_loadu_ps(in + i)));
    }
};

template <> struct FoldUnity<Avx> {
    static constexpr int32_t kWidth = 8;
    __attribute__((target("avx"))) static void step(int32_t i, const float* in, float* out, float)
    {
        _mm256_storeu_ps(out + i, foldUnityOctetAvx(_mm256_loadu_ps(in + i)));
    }
};

template <> struct ApplyGainsFolded<Avx> {
    static constexpr int32_t kWidth = 4;
    __attribute__((target("avx"))) static void step(int32_t i, const float* in, float* out, FoldedGains gains)
    {
        const __m256d g = _mm256_cvtps_pd(_mm_loadu_ps(gains.gains + i));
        _mm_storeu_ps(out + i, foldGainedQuadAvx(g, _mm_loadu_ps(in + i)));
    }
};

// Sixteen frames, the even ones flipped; the lanes shuffle within their halves,
// as in the SSE2 steps.
template <> struct FoldAlternating<Avx> {
    static constexpr int32_t kWidth = 16;
    __attribute__((target("avx"))) static void step(int32_t i, const float* in, float* out, float gain)
    {
        const __m256d g = _mm256_set1_pd(gain);
        const __m256 a = _mm256_loadu_ps(in + i), b = _mm256_loadu_ps(in + i + 8);
        const __m256 flipped = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 passed = foldUnityOctetAvx(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128 low = foldGainedQuadAvx(g, _mm256_castps256_ps128(flipped));
        const __m128 high = foldGainedQuadAvx(g, _mm256_extractf128_ps(flipped, 1));
        const __m256 folded = _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
        _mm256_storeu_ps(out + i, _mm256_unpacklo_ps(folded, passed));
        _mm256_storeu_ps(out + i + 8, _mm256_unpackhi_ps(folded, passed));
    }
};

// The flipped frames in float: s - b rounded once, by a fused multiply-add, is
// the double steps' result except where s - b is inexact in double and its
// rounding there lands on a midpoint between two floats. s - b is exact in
// double for |b| from 2^-6 up to 2^52 (b has at most 48 bits), so only the
// quiet samples below that, the huge ones above it, NaNs and infinities can
// differ. For all of them the float result r has |r| >= 1/2, where s - r is
// exact, and a second fused multiply-add gives the rounding's error d: for a
// quiet sample near a midpoint |d| is 2^-25 or next to it, for a huge one
// near a midpoint |d| is far beyond that, and a NaN or an infinity gives a NaN.
// Those frames send their step through the double steps; normal audio hardly
// ever does (loud samples beyond +-2 sometimes do, at no cost but time). The
// gain must not be 0, whose products carry no sign to go by.
// The lanes whose fused fold s - g x x might not be the double steps' result.
__attribute__((target("avx,fma"))) inline __m256 doubtfulFolds(__m256 g, __m256 x, __m256 s, __m256 folded)
{
    const __m256 magnitude = _mm256_set1_ps(-0.0f);
    const __m256 exactRest = _mm256_cmp_ps(_mm256_andnot_ps(magnitude, folded), _mm256_set1_ps(0.5f), _CMP_NLT_UQ);
    const __m256 error = _mm256_andnot_ps(magnitude, _mm256_fmsub_ps(g, x, _mm256_sub_ps(s, folded)));
    const __m256 nearMidpoint = _mm256_cmp_ps(error, _mm256_set1_ps(2.98023224e-8f), _CMP_NLT_UQ); // 2^-25
    return _mm256_and_ps(exactRest, nearMidpoint);
}

// s of b = g x x, from the signs alone: g x x > 0 exactly when x, with the
// gain's sign, is > 0, for any gain but 0.
__attribute__((target("avx"))) inline __m256 productSign(__m256 g, __m256 x)
{
    const __m256 signed_ = _mm256_xor_ps(x, _mm256_and_ps(g, _mm256_set1_ps(-0.0f)));
    return oneWhere(_mm256_cmp_ps(signed_, _mm256_setzero_ps(), _CMP_GT_OQ));
}

// Any gains, none of them 0, in float as FoldAlternating<AvxFma> below.
template <> struct ApplyGainsFolded<AvxFma> {
    static constexpr int32_t kWidth = 8;
    static bool accepts(const float*, float*, FoldedGains g) { return g.nonzero; }
    // Out of line, for the reason given at FoldAlternating<AvxFma>.
    __attribute__((noinline, target("avx"))) static void viaDoubles(int32_t i, const float* in, float* out,
                                                                    FoldedGains g)
    {
        ApplyGainsFolded<Avx>::step(i, in, out, g);
        ApplyGainsFolded<Avx>::step(i + 4, in, out, g);
    }
    __attribute__((target("avx,fma"))) static void step(int32_t i, const float* in, float* out, FoldedGains gains)
    {
        const __m256 g = _mm256_loadu_ps(gains.gains + i), x = _mm256_loadu_ps(in + i);
        const __m256 s = productSign(g, x);
        const __m256 folded = _mm256_fnmadd_ps(g, x, s);
        if (_mm256_movemask_ps(doubtfulFolds(g, x, s, folded))) {
            viaDoubles(i, in, out, gains);
            return;
        }
        _mm256_storeu_ps(out + i, folded);
    }
    __attribute__((target("avx,fma"))) static void pairStep(int32_t i, const float* in0, float* out0, const float* in1,
                                                            float* out1, FoldedGains gains)
    {
        const __m256 g = _mm256_loadu_ps(gains.gains + i);
        const __m256 x0 = _mm256_loadu_ps(in0 + i), x1 = _mm256_loadu_ps(in1 + i);
        const __m256 s0 = productSign(g, x0), s1 = productSign(g, x1);
        const __m256 folded0 = _mm256_fnmadd_ps(g, x0, s0), folded1 = _mm256_fnmadd_ps(g, x1, s1);
        if (_mm256_movemask_ps(_mm256_or_ps(doubtfulFolds(g, x0, s0, folded0), doubtfulFolds(g, x1, s1, folded1)))) {
            viaDoubles(i, in0, out0, gains);
            viaDoubles(i, in1, out1, gains);
            return;
        }
        _mm256_storeu_ps(out0 + i, folded0);
        _mm256_storeu_ps(out1 + i, folded1);
    }
};
template <> constexpr bool kHasFusedForm<ApplyGainsFolded> = true;

template <> struct FoldAlternating<AvxFma> {
    static constexpr int32_t kWidth = 16;
    static bool accepts(const float*, float*, float gain) { return gain != 0.0f; }
    // Out of line: inlined, the rare double steps crowd the loop's registers
    // (eight in 32-bit code), and its constants get loaded anew every pass.
    __attribute__((noinline, target("avx"))) static void viaDoubles(int32_t i, const float* in, float* out, float gain)
    {
        FoldAlternating<Avx>::step(i, in, out, gain);
    }
    // The sixteen frames of one channel, split into their flipped and passed halves.
    struct Halves {
        __m256 flipped, passed;
    };
    __attribute__((target("avx"))) static Halves halves(const float* in)
    {
        const __m256 a = _mm256_loadu_ps(in), b = _mm256_loadu_ps(in + 8);
        return {_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))};
    }
    __attribute__((target("avx"))) static void store(float* out, __m256 folded, __m256 passed)
    {
        _mm256_storeu_ps(out, _mm256_unpacklo_ps(folded, passed));
        _mm256_storeu_ps(out + 8, _mm256_unpackhi_ps(folded, passed));
    }
    __attribute__((target("avx,fma"))) static void step(int32_t i, const float* in, float* out, float gain)
    {
        const __m256 g = _mm256_set1_ps(gain);
        const Halves h = halves(in + i);
        const __m256 flipSign = productSign(g, h.flipped);
        const __m256 folded = _mm256_fnmadd_ps(g, h.flipped, flipSign);
        if (_mm256_movemask_ps(doubtfulFolds(g, h.flipped, flipSign, folded))) {
            viaDoubles(i, in, out, gain);
            return;
        }
        store(out + i, folded, foldUnityOctetAvx(h.passed));
    }
    __attribute__((target("avx,fma"))) static void pairStep(int32_t i, const float* in0, float* out0, const float* in1,
                                                            float* out1, float gain)
    {
        const __m256 g = _mm256_set1_ps(gain);
        const Halves h0 = halves(in0 + i), h1 = halves(in1 + i);
        const __m256 s0 = productSign(g, h0.flipped), s1 = productSign(g, h1.flipped);
        const __m256 folded0 = _mm256_fnmadd_ps(g, h0.flipped, s0), folded1 = _mm256_fnmadd_ps(g, h1.flipped, s1);
        if (_mm256_movemask_ps(
                _mm256_or_ps(doubtfulFolds(g, h0.flipped, s0, folded0), doubtfulFolds(g, h1.flipped, s1, folded1)))) {
            viaDoubles(i, in0, out0, gain);
            viaDoubles(i, in1, out1, gain);
            return;
        }
        store(out0 + i, folded0, foldUnityOctetAvx(h0.passed));
        store(out1 + i, folded1, foldUnityOctetAvx(h1.passed));
    }
};
template <> constexpr bool kHasFusedForm<FoldAlternating> = true;

// AVX-512's instructions on 256-bit registers only (512-bit ones slow the
// whole core down on some CPUs, the host's code with it): the fused folds as
// above, with s of each sample from a table in one instruction and the doubt's
// two tests in one compare (DQ's vrange; the CPUs with VL have had DQ too).
#define FW_AVX512 target("avx512f,avx512vl,avx512dq,fma")

// vfixupimm's answers by the input's kind, four bits each from QNaN, SNaN,
// zero, +1, -infinity, +infinity, negative and positive up: +1 (10) where
// g x x > 0, -1 (9) elsewhere, for a gain of either sign. A subnormal input
// counts as zero under denormals-are-zero, as in a compare.
constexpr int kSignForPositiveGain = static_cast<int>(0xA9A9A999u);
constexpr int kSignForNegativeGain = static_cast<int>(0x9A9A9999u);

__attribute__((FW_AVX512)) inline __m256 signByTable(__m256 x, __m256i table)
{
    return _mm256_fixupimm_ps(x, x, table, 0);
}

// Each lane's table for the sign of g x x, by the sign of its gain.
__attribute__((FW_AVX512)) inline __m256i signTableFor(__m256 g)
{
    return _mm256_castps_si256(blendWhere(g, _mm256_castsi256_ps(_mm256_set1_epi32(kSignForNegativeGain)),
                                          _mm256_castsi256_ps(_mm256_set1_epi32(kSignForPositiveGain))));
}

// The lanes of doubtfulFolds, as a mask: |r| >= 1/2 and |d| >= 2^-25 are
// min(|r| x 2^-24, |d|) >= 2^-25, the smaller magnitude from vrange (0x0A:
// the one of lesser magnitude, its sign cleared). r x 2^-24 is exact for every
// |r| >= 2^-102; below that it may round or flush, but stays below 2^-25, as
// the test must. A NaN in either comes out a NaN, which compares unordered:
// in doubt, as before.
__attribute__((FW_AVX512)) inline __mmask8 doubtfulFoldMask(__m256 g, __m256 x, __m256 s, __m256 folded)
{
    const __m256 error = _mm256_fmsub_ps(g, x, _mm256_sub_ps(s, folded));
    const __m256 scaled = _mm256_mul_ps(folded, _mm256_set1_ps(5.96046448e-8f)); // 2^-24
    const __m256 lesser = _mm256_range_ps(scaled, error, 0x0A);
    return _mm256_cmp_ps_mask(lesser, _mm256_set1_ps(2.98023224e-8f), _CMP_NLT_UQ); // 2^-25
}

template <> struct FoldUnity<Avx512> {
    static constexpr int32_t kWidth = 8;
    static bool accepts(const float*, float*, float) { return true; }
    __attribute__((FW_AVX512)) static __m256 folded(__m256 x)
    {
        return _mm256_sub_ps(signByTable(x, _mm256_set1_epi32(kSignForPositiveGain)), x);
    }
    __attribute__((FW_AVX512)) static void step(int32_t i, const float* in, float* out, float)
    {
        _mm256_storeu_ps(out + i, folded(_mm256_loadu_ps(in + i)));
    }
    __attribute__((FW_AVX512)) static void pairStep(int32_t i, const float* in0, float* out0, const float* in1,
                                                    float* out1, float)
    {
        const __m256 x0 = _mm256_loadu_ps(in0 + i), x1 = _mm256_loadu_ps(in1 + i);
        _mm256_storeu_ps(out0 + i, folded(x0));
        _mm256_storeu_ps(out1 + i, folded(x1));
    }
};
template <> constexpr bool kHasAvx512Form<FoldUnity> = true;

template <> struct ApplyGainsFolded<Avx512> {
    static constexpr int32_t kWidth = 8;
    static bool accepts(const float*, float*, FoldedGains g) { return g.nonzero; }
    __attribute__((FW_AVX512)) static void step(int32_t i, const float* in, float* out, FoldedGains gains)
    {
        const __m256 g = _mm256_loadu_ps(gains.gains + i), x = _mm256_loadu_ps(in + i);
        const __m256 s = signByTable(x, signTableFor(g));
        const __m256 folded = _mm256_fnmadd_ps(g, x, s);
        if (doubtfulFoldMask(g, x, s, folded)) {
            ApplyGainsFolded<AvxFma>::viaDoubles(i, in, out, gains);
            return;
        }
        _mm256_storeu_ps(out + i, folded);
    }
    __attribute__((FW_AVX512)) static void pairStep(int32_t i, const float* in0, float* out0, const float* in1,
                                                    float* out1, FoldedGains gains)
    {
        const __m256 g = _mm256_loadu_ps(gains.gains + i);
        const __m256 x0 = _mm256_loadu_ps(in0 + i), x1 = _mm256_loadu_ps(in1 + i);
        const __m256i table = signTableFor(g);
        const __m256 s0 = signByTable(x0, table), s1 = signByTable(x1, table);
        const __m256 folded0 = _mm256_fnmadd_ps(g, x0, s0), folded1 = _mm256_fnmadd_ps(g, x1, s1);
        if (doubtfulFoldMask(g, x0, s0, folded0) | doubtfulFoldMask(g, x1, s1, folded1)) {
            ApplyGainsFolded<AvxFma>::viaDoubles(i, in0, out0, gains);
            ApplyGainsFolded<AvxFma>::viaDoubles(i, in1, out1, gains);
            return;
        }
        _mm256_storeu_ps(out0 + i, folded0);
        _mm256_storeu_ps(out1 + i, folded1);
    }
};
template <> constexpr bool kHasAvx512Form<ApplyGainsFolded> = true;

template <> struct FoldAlternating<Avx512> {
    static constexpr int32_t kWidth = 16;
    static bool accepts(const float*, float*, float gain) { return gain != 0.0f; }
    __attribute__((FW_AVX512)) static void step(int32_t i, const float* in, float* out, float gain)
    {
        using Fused = FoldAlternating<AvxFma>;
        const __m256 g = _mm256_set1_ps(gain);
        const __m256i flipTable = _mm256_set1_epi32(gain < 0.0f ? kSignForNegativeGain : kSignForPositiveGain);
        const Fused::Halves h = Fused::halves(in + i);
        const __m256 flipSign = signByTable(h.flipped, flipTable);
        const __m256 folded = _mm256_fnmadd_ps(g, h.flipped, flipSign);
        if (doubtfulFoldMask(g, h.flipped, flipSign, folded)) {
            Fused::viaDoubles(i, in, out, gain);
            return;
        }
        Fused::store(out + i, folded, FoldUnity<Avx512>::folded(h.passed));
    }
    __attribute__((FW_AVX512)) static void pairStep(int32_t i, const float* in0, float* out0, const float* in1,
                                                    float* out1, float gain)
    {
        using Fused = FoldAlternating<AvxFma>;
        const __m256 g = _mm256_set1_ps(gain);
        const __m256i flipTable = _mm256_set1_epi32(gain < 0.0f ? kSignForNegativeGain : kSignForPositiveGain);
        const Fused::Halves h0 = Fused::halves(in0 + i), h1 = Fused::halves(in1 + i);
        const __m256 s0 = signByTable(h0.flipped, flipTable), s1 = signByTable(h1.flipped, flipTable);
        const __m256 folded0 = _mm256_fnmadd_ps(g, h0.flipped, s0), folded1 = _mm256_fnmadd_ps(g, h1.flipped, s1);
        if (doubtfulFoldMask(g, h0.flipped, s0, folded0) | doubtfulFoldMask(g, h1.flipped, s1, folded1)) {
            Fused::viaDoubles(i, in0, out0, gain);
            Fused::viaDoubles(i, in1, out1, gain);
            return;
        }
        Fused::store(out0 + i, folded0, FoldUnity<Avx512>::folded(h0.passed));
        Fused::store(out1 + i, folded1, FoldUnity<Avx512>::folded(h1.passed));
    }
};
template <> constexpr bool kHasAvx512Form<FoldAlternating> = true;

#endif

// Every kernel's skeleton, compiled once per set for that set's instructions:
// the widest steps while they fit, then SSE2 steps, then one sample at a
// time. Hosts pass either distinct or identical buffers; any other overlap
// keeps the strict one-sample-at-a-time order throughout.
template <template <class> class Kernel, class... Args>
inline __attribute__((always_inline)) void kernelSse2(const float* in, float* out, int32_t count, Args... args)
{
    int32_t i = 0;
#if defined(__SSE2__)
    if (independentBuffers(in, out, count))
        i = runSteps<Kernel<Sse2>>(i, count, in, out, args...);
#endif
    runSteps<Kernel<Scalar>>(i, count, in, out, args...);
}

#if defined(FW_AVX_KERNELS)
template <template <class> class Kernel, class... Args>
inline __attribute__((always_inline, target("avx"))) void kernelAvx(const float* in, float* out, int32_t count,
                                                                    Args... args)
{
    int32_t i = 0;
    if (independentBuffers(in, out, count)) {
        using Wide = Kernel<Avx>;
        for (; i + Wide::kWidth <= count; i += Wide::kWidth)
            Wide::step(i, in, out, args...);
        i = runSteps<Kernel<Sse2>>(i, count, in, out, args...);
    }
    runSteps<Kernel<Scalar>>(i, count, in, out, args...);
}

template <template <class> class Kernel, class... Args>
inline __attribute__((always_inline, target("avx,fma"))) void kernelAvxFma(const float* in, float* out, int32_t count,
                                                                           Args... args)
{
    if constexpr (kHasFusedForm<Kernel>) {
        using Fused = Kernel<AvxFma>;
        if (Fused::accepts(in, out, args...) && independentBuffers(in, out, count)) {
            int32_t i = 0;
            for (; i + Fused::kWidth <= count; i += Fused::kWidth)
                Fused::step(i, in, out, args...);
            i = runSteps<Kernel<Sse2>>(i, count, in, out, args...);
            runSteps<Kernel<Scalar>>(i, count, in, out, args...);
            return;
        }
    }
    kernelAvx<Kernel>(in, out, count, args...);
}
template <template <class> class Kernel, class... Args>
inline __attribute__((always_inline, FW_AVX512)) void kernelAvx512(const float* in, float* out, int32_t count,
                                                                   Args... args)
{
    using Masked = Kernel<Avx512>;
    if (Masked::accepts(in, out, args...) && independentBuffers(in, out, count)) {
        int32_t i = 0;
        for (; i + Masked::kWidth <= count; i += Masked::kWidth)
            Masked::step(i, in, out, args...);
        i = runSteps<Kernel<Sse2>>(i, count, in, out, args...);
        runSteps<Kernel<Scalar>>(i, count, in, out, args...);
        return;
    }
    kernelAvxFma<Kernel>(in, out, count, args...);
}
#endif

// Both channels of a chunk in one loop, step by step, for buffers that the
// caller found apart (each channel's output its own input or no input's
// samples at all): a 32-frame call then costs one loop, not two with their
// tails.
template <class Step, class... Args>
inline __attribute__((always_inline)) int32_t runPairSteps(int32_t i, int32_t count, const float* in0, float* out0,
                                                           const float* in1, float* out1, Args... args)
{
    for (; i + Step::kWidth <= count; i += Step::kWidth) {
        Step::step(i, in0, out0, args...);
        Step::step(i, in1, out1, args...);
    }
    return i;
}

template <template <class> class Kernel, class... Args>
inline __attribute__((always_inline)) void pairSse2(const float* in0, float* out0, const float* in1, float* out1,
                                                    int32_t count, Args... args)
{
    int32_t i = 0;
#if defined(__SSE2__)
    i = runPairSteps<Kernel<Sse2>>(i, count, in0, out0, in1, out1, args...);
#endif
    runPairSteps<Kernel<Scalar>>(i, count, in0, out0, in1, out1, args...);
}

#if defined(FW_AVX_KERNELS)
template <template <class> class Kernel, class... Args>
inline __attribute__((always_inline, target("avx"))) void pairAvx(const float* in0, float* out0, const float* in1,
                                                                  float* out1, int32_t count, Args... args)
{
    using Wide = Kernel<Avx>;
    int32_t i = 0;
    for (; i + Wide::kWidth <= count; i += Wide::kWidth) {
        Wide::step(i, in0, out0, args...);
        Wide::step(i, in1, out1, args...);
    }
    i = runPairSteps<Kernel<Sse2>>(i, count, in0, out0, in1, out1, args...);
    runPairSteps<Kernel<Scalar>>(i, count, in0, out0, in1, out1, args...);
}

template <template <class> class Kernel, class... Args>
inline __attribute__((always_inline, target("avx,fma"))) void
pairAvxFma(const float* in0, float* out0, const float* in1, float* out1, int32_t count, Args... args)
{
    if constexpr (kHasFusedForm<Kernel>) {
        using Fused = Kernel<AvxFma>;
        if (Fused::accepts(in0, out0, args...)) {
            int32_t i = 0;
            for (; i + Fused::kWidth <= count; i += Fused::kWidth) {
                if constexpr (HasPairStep<Fused>::value) {
                    Fused::pairStep(i, in0, out0, in1, out1, args...);
                } else {
                    Fused::step(i, in0, out0, args...);
                    Fused::step(i, in1, out1, args...);
                }
            }
            i = runPairSteps<Kernel<Sse2>>(i, count, in0, out0, in1, out1, args...);
            runPairSteps<Kernel<Scalar>>(i, count, in0, out0, in1, out1, args...);
            return;
        }
    }
    pairAvx<Kernel>(in0, out0, in1, out1, count, args...);
}
template <template <class> class Kernel, class... Args>
inline __attribute__((always_inline, FW_AVX512)) void pairAvx512(const float* in0, float* out0, const float* in1,
                                                                 float* out1, int32_t count, Args... args)
{
    using Masked = Kernel<Avx512>;
    if (Masked::accepts(in0, out0, args...)) {
        int32_t i = 0;
        for (; i + Masked::kWidth <= count; i += Masked::kWidth) {
            if constexpr (HasPairStep<Masked>::value) {
                Masked::pairStep(i, in0, out0, in1, out1, args...);
            } else {
                Masked::step(i, in0, out0, args...);
                Masked::step(i, in1, out1, args...);
            }
        }
        i = runPairSteps<Kernel<Sse2>>(i, count, in0, out0, in1, out1, args...);
        runPairSteps<Kernel<Scalar>>(i, count, in0, out0, in1, out1, args...);
        return;
    }
    pairAvxFma<Kernel>(in0, out0, in1, out1, count, args...);
}
#endif

// A kernel over a chunk's channels in one call, the second one only when in1
// is not null: the engine makes one call per chunk, not one per channel.
template <template <class> class Kernel, class Extra>
void channelsSse2(const float* in0, float* out0, const float* in1, float* out1, int32_t count, Extra extra, bool apart)
{
    if (in1 && apart) {
        pairSse2<Kernel>(in0, out0, in1, out1, count, extra);
        return;
    }
    kernelSse2<Kernel>(in0, out0, count, extra);
    if (in1)
        kernelSse2<Kernel>(in1, out1, count, extra);
}

#if defined(FW_AVX_KERNELS)
template <template <class> class Kernel, class Extra>
__attribute__((target("avx"))) void channelsAvx(const float* in0, float* out0, const float* in1, float* out1,
                                                int32_t count, Extra extra, bool apart)
{
    if (in1 && apart) {
        pairAvx<Kernel>(in0, out0, in1, out1, count, extra);
        return;
    }
    kernelAvx<Kernel>(in0, out0, count, extra);
    if (in1)
        kernelAvx<Kernel>(in1, out1, count, extra);
}

template <template <class> class Kernel, class Extra>
__attribute__((target("avx,fma"))) void channelsAvxFma(const float* in0, float* out0, const float* in1, float* out1,
                                                       int32_t count, Extra extra, bool apart)
{
    if (in1 && apart) {
        pairAvxFma<Kernel>(in0, out0, in1, out1, count, extra);
        return;
    }
    kernelAvxFma<Kernel>(in0, out0, count, extra);
    if (in1)
        kernelAvxFma<Kernel>(in1, out1, count, extra);
}
// Only for the kernels with a form of their own: the others' AVX-512 table
// entries are their forms for AVX with FMA.
template <template <class> class Kernel, class Extra>
__attribute__((FW_AVX512)) void channelsAvx512(const float* in0, float* out0, const float* in1, float* out1,
                                               int32_t count, Extra extra, bool apart)
{
    static_assert(kHasAvx512Form<Kernel>, "no AVX-512 form");
    if (in1 && apart) {
        pairAvx512<Kernel>(in0, out0, in1, out1, count, extra);
        return;
    }
    kernelAvx512<Kernel>(in0, out0, count, extra);
    if (in1)
        kernelAvx512<Kernel>(in1, out1, count, extra);
}
#endif

// A few flips of both channels, shaped in double before the chunk is folded
// as if unflipped, and put back after it.
inline void shapeFewFlips(const FewFlips& flips, const float* in0, const float* in1,
                          float (&shaped)[2][kMaxFewFlips]) noexcept
{
    for (int32_t k = 0; k < flips.count; ++k) {
        const int32_t at = flips.first + k * flips.period;
        shaped[0][k] = static_cast<float>(shapeSample(flips.gain, in0[at], true));
        shaped[1][k] = static_cast<float>(shapeSample(flips.gain, in1[at], true));
    }
}

inline void putBackFewFlips(const FewFlips& flips, float* out0, float* out1,
                            const float (&shaped)[2][kMaxFewFlips]) noexcept
{
    for (int32_t k = 0; k < flips.count; ++k) {
        const int32_t at = flips.first + k * flips.period;
        out0[at] = shaped[0][k];
        out1[at] = shaped[1][k];
    }
}

// The pair forms, with six arguments: a caller may jump to them. Folded gains
// come without their nonzero flag: this form is for gains none of which is 0.
#define FW_PAIR_FORMS(Set, pair, target_)                                                                              \
    struct Set {                                                                                                       \
        template <template <class> class Kernel, class Extra>                                                          \
        target_ static void run(const float* in0, float* out0, const float* in1, float* out1, int32_t count,           \
                                Extra extra) noexcept                                                                  \
        {                                                                                                              \
            pair<Kernel>(in0, out0, in1, out1, count, extra);                                                          \
        }                                                                                                              \
        target_ static void nonzeroFolded(const float* in0, float* out0, const float* in1, float* out1, int32_t count, \
                                          const float* gains) noexcept                                                 \
        {                                                                                                              \
            pair<ApplyGainsFolded>(in0, out0, in1, out1, count, FoldedGains{gains, true});                             \
        }                                                                                                              \
        target_ static void fewFolded(const float* in0, float* out0, const float* in1, float* out1, int32_t count,     \
                                      uint64_t packedFlips) noexcept                                                   \
        {                                                                                                              \
            float shaped[2][kMaxFewFlips];                                                                             \
            const FewFlips flips = FewFlips::unpacked(packedFlips);                                                    \
            shapeFewFlips(flips, in0, in1, shaped);                                                                    \
            pair<FoldUnity>(in0, out0, in1, out1, count, 0.0f);                                                        \
            putBackFewFlips(flips, out0, out1, shaped);                                                                \
        }                                                                                                              \
    };
FW_PAIR_FORMS(Sse2Pairs, pairSse2, )
#if defined(FW_AVX_KERNELS)
FW_PAIR_FORMS(AvxPairs, pairAvx, __attribute__((target("avx"))))
FW_PAIR_FORMS(AvxFmaPairs, pairAvxFma, __attribute__((target("avx,fma"))))
FW_PAIR_FORMS(Avx512Pairs, pairAvx512, __attribute__((FW_AVX512)))
#endif
#undef FW_PAIR_FORMS

#define FW_KERNEL_TABLE(form, pairs)                                                                                   \
    {                                                                                                                  \
        form<ApplyUnity, float>, form<ApplyGains, const float*>, form<FoldUnity, float>,                               \
            form<ApplyGainsFolded, FoldedGains>, form<FoldAlternating, float>, pairs::run<ApplyGains, const float*>,   \
            pairs::nonzeroFolded, pairs::run<FoldAlternating, float>, pairs::fewFolded                                 \
    }
constexpr KernelTable kSse2Table = FW_KERNEL_TABLE(channelsSse2, Sse2Pairs);
#if defined(FW_AVX_KERNELS)
constexpr KernelTable kAvxTable = FW_KERNEL_TABLE(channelsAvx, AvxPairs);
constexpr KernelTable kAvxFmaTable = FW_KERNEL_TABLE(channelsAvxFma, AvxFmaPairs);
// The kernels without an AVX-512 form keep their forms for AVX with FMA.
constexpr KernelTable kAvx512Table = {
    channelsAvxFma<ApplyUnity, float>,
    channelsAvxFma<ApplyGains, const float*>,
    channelsAvx512<FoldUnity, float>,
    channelsAvx512<ApplyGainsFolded, FoldedGains>,
    channelsAvx512<FoldAlternating, float>,
    AvxFmaPairs::run<ApplyGains, const float*>,
    Avx512Pairs::nonzeroFolded,
    Avx512Pairs::run<FoldAlternating, float>,
    Avx512Pairs::fewFolded,
};

const KernelTable* tableOf(KernelSet set)
{
    switch (set) {
    case KernelSet::avx512:
        return &kAvx512Table;
    case KernelSet::avxFma:
        return &kAvxFmaTable;
    case KernelSet::avx:
        return &kAvxTable;
    default:
        return &kSse2Table;
    }
}

} // namespace

const KernelTable* activeKernels = tableOf(kCpuKernels);

namespace {
#else
} // namespace

const KernelTable* activeKernels = &kSse2Table;

namespace {
#endif
#undef FW_KERNEL_TABLE

} // namespace

KernelSet useKernels(KernelSet wanted)
{
#if defined(FW_AVX_KERNELS)
    const KernelSet set = wanted < kCpuKernels ? wanted : kCpuKernels;
    activeKernels = tableOf(set);
    return set;
#else
    (void)wanted;
    return KernelSet::sse2;
#endif
}

const char* kernelSetName(KernelSet set)
{
    switch (set) {
    case KernelSet::avx512:
        return "AVX-512 on 256 bits";
    case KernelSet::avxFma:
        return "AVX with FMA";
    case KernelSet::avx:
        return "AVX";
    default:
        return "SSE2";
    }
}

void fillOnes(float* gains, int32_t count) noexcept
{
#if defined(__SSE2__)
    const __m128 ones = _mm_set1_ps(1.0f);
    for (int32_t i = 0; i < count; i += 4)
        _mm_storeu_ps(gains + i, ones);
#else
    for (int32_t i = 0; i < count; ++i)
        gains[i] = 1.0f;
#endif
}

void accumulateGains(const float* gains, const float* in, float* out, int32_t count, bool folded) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(static_cast<double>(out[i]) + shapeSample(gains[i], in[i], folded));
}
