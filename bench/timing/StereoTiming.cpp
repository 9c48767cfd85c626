/*
 * Times a stereo processing call against a plain gain loop over the same noise buffers.
 * StereoBuffers fills the input once, readBenchOptions turns the command line into block sizes and
 * a kernel set, and timeAgainstBaseline runs both calls through timeOnce and keeps the fastest run
 * of each. The block size must not exceed the frame count the buffers were built with, since
 * nothing here checks it.
 */
#include "StereoTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

float baselineGain = 0.5f;

// The yardstick: the cheapest per-sample work a gain plug-in could do.
__attribute__((noinline)) void baseline(void*, float** in, float** out, int frames)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < frames; ++i)
            out[ch][i] = in[ch][i] * baselineGain;
}

// ns per frame of one run of about 2M frames.
double timeOnce(ProcessCall call, void* context, StereoBuffers& b, int block)
{
    // A block of 4096 gives 488 calls, or 1,998,848 frames, so the time is divided by the frames
    // really run and not by 2M.
    const long blocks = 2'000'000 / block;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < blocks; ++i)
        call(context, b.inPtr, b.outPtr, block);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / static_cast<double>(blocks * block);
}

} // namespace

StereoBuffers::StereoBuffers(int frames)
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int ch = 0; ch < 2; ++ch) {
        in[ch].resize(frames);
        out[ch].assign(frames, 0.0f);
        for (float& s : in[ch])
            s = dist(rng);
        // These point into the vectors' storage, so resizing a vector later would leave them
        // dangling.
        inPtr[ch] = in[ch].data();
        outPtr[ch] = out[ch].data();
    }
}

BenchOptions readBenchOptions(int argc, char** argv)
{
    BenchOptions options{{}, KernelSet::avx512};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sse2") == 0)
            options.kernels = KernelSet::sse2;
        else if (std::strcmp(argv[i], "--avx") == 0)
            options.kernels = KernelSet::avx;
        else if (std::strcmp(argv[i], "--fma") == 0)
            options.kernels = KernelSet::avxFma;
        else if (std::atoi(argv[i]) > 0)
            options.blocks.push_back(std::atoi(argv[i]));
    }
    if (options.blocks.empty())
        options.blocks = {32, 64, 128, 512, 4096};
    return options;
}

Timing timeAgainstBaseline(ProcessCall call, void* context, StereoBuffers& b, int block)
{
    Timing t;
    for (int rep = 0; rep < 12; ++rep) {
        t.subject = std::min(t.subject, timeOnce(call, context, b, block));
        t.baseline = std::min(t.baseline, timeOnce(baseline, nullptr, b, block));
    }
    return t;
}
