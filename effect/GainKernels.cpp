#include "GainKernels.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// sign(b) x (1 - |b|) with 0 counting as negative, without a branch on the
// sign of the signal, which no predictor can guess.
inline double fold(double b)
{
    const double one = static_cast<double>(static_cast<int>(b > 0.0) * 2 - 1);
    return one - b;
}

#if defined(__SSE2__)
// b = gain x in in double, folded, rounded to float: the scalar steps, two lanes at a time.
inline __m128 foldGainedPairs(__m128 gains, __m128 in)
{
    const __m128d one = _mm_set1_pd(1.0), minusZero = _mm_set1_pd(-0.0), zero = _mm_setzero_pd();
    auto half = [&](__m128 g, __m128 x) {
        const __m128d b = _mm_mul_pd(_mm_cvtps_pd(g), _mm_cvtps_pd(x));
        const __m128d sign = _mm_or_pd(one, _mm_andnot_pd(_mm_cmpgt_pd(b, zero), minusZero));
        return _mm_cvtpd_ps(_mm_sub_pd(sign, b));
    };
    return _mm_movelh_ps(half(gains, in), half(_mm_movehl_ps(gains, gains), _mm_movehl_ps(in, in)));
}
#endif

} // namespace

// Hosts pass either distinct or identical buffers; any other overlap keeps the
// strict one-sample-at-a-time order.
bool independentBuffers(const float* in, const float* out, int32_t count)
{
    const auto i = reinterpret_cast<uintptr_t>(in), o = reinterpret_cast<uintptr_t>(out);
    const uintptr_t bytes = static_cast<uintptr_t>(count) * sizeof(float);
    return i == o || i + bytes <= o || o + bytes <= i;
}

double shapeSample(float gain, float input, bool folded)
{
    const double b = static_cast<double>(gain) * static_cast<double>(input);
    return folded ? fold(b) : b;
}

void fillOnes(float* gains, int32_t count)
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

void copyUnity(const float* in, float* out, int32_t count)
{
    if (in == out)
        return;
    int32_t i = 0;
#if defined(__SSE2__)
    if (independentBuffers(in, out, count))
        for (; i + 4 <= count; i += 4)
            _mm_storeu_ps(out + i, _mm_loadu_ps(in + i));
#endif
    for (; i < count; ++i)
        out[i] = in[i];
}

// The product of two floats is exact in double, so rounding it to float once
// is the float product: the plain float multiply is bit-identical.
void applyGains(const float* gains, const float* in, float* out, int32_t count)
{
    int32_t i = 0;
#if defined(__SSE2__)
    if (independentBuffers(in, out, count))
        for (; i + 4 <= count; i += 4)
            _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(gains + i), _mm_loadu_ps(in + i)));
#endif
    for (; i < count; ++i)
        out[i] = gains[i] * in[i];
}

// With gain 1, b is the float input itself, and s - b rounded once from double
// equals the float subtraction (double has more than twice float's precision),
// so float arithmetic is bit-identical here.
void foldUnity(const float* in, float* out, int32_t count)
{
    int32_t i = 0;
#if defined(__SSE2__)
    if (independentBuffers(in, out, count)) {
        const __m128 one = _mm_set1_ps(1.0f), minusZero = _mm_set1_ps(-0.0f), zero = _mm_setzero_ps();
        for (; i + 4 <= count; i += 4) {
            const __m128 x = _mm_loadu_ps(in + i);
            const __m128 sign = _mm_or_ps(one, _mm_andnot_ps(_mm_cmpgt_ps(x, zero), minusZero));
            _mm_storeu_ps(out + i, _mm_sub_ps(sign, x));
        }
    }
#endif
    for (; i < count; ++i)
        out[i] = static_cast<float>(fold(in[i]));
}

void applyGainsFolded(const float* gains, const float* in, float* out, int32_t count)
{
    int32_t i = 0;
#if defined(__SSE2__)
    if (independentBuffers(in, out, count))
        for (; i + 4 <= count; i += 4)
            _mm_storeu_ps(out + i, foldGainedPairs(_mm_loadu_ps(gains + i), _mm_loadu_ps(in + i)));
#endif
    for (; i < count; ++i)
        out[i] = static_cast<float>(shapeSample(gains[i], in[i], true));
}

void accumulateGains(const float* gains, const float* in, float* out, int32_t count, bool folded)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(static_cast<double>(out[i]) + shapeSample(gains[i], in[i], folded));
}
