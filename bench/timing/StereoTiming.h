// The cost of a stereo processing call in ns per frame, beside the baseline:
// a plain out = in x g loop over the same buffers, compiled the same way, so
// that every plug-in format is held to one yardstick.
#pragma once

#include "effect/GainKernels.h"

#include <vector>

struct StereoBuffers {
    std::vector<float> in[2], out[2];
    float* inPtr[2];
    float* outPtr[2];
    // Uniform noise in -1..1, the same on every run.
    explicit StereoBuffers(int frames);
};

struct BenchOptions {
    std::vector<int> blocks;
    KernelSet kernels;
};
// Block sizes from the command line (32, 64, 128, 512 and 4096 by default), and with
// --sse2, --avx or --fma a lesser kernel set than the CPU's best, to see what hosts on
// older CPUs get.
BenchOptions readBenchOptions(int argc, char** argv);

// Processes frames of in into out; context is the caller's.
using ProcessCall = void (*)(void* context, float** in, float** out, int frames);

// The share of one CPU core, in percent, that one instance costing
// nsPerFrame takes while a host runs it at 48 kHz.
constexpr double cpuPercentAt48k(double nsPerFrame) { return nsPerFrame * 48000.0 * 1e-9 * 100.0; }

struct Timing {
    double subject = 1e30;
    double baseline = 1e30;
};

// The call and the baseline in turn, best of each: a machine whose speed drifts
// (frequency scaling, neighbours) then shifts both alike and the ratio holds.
Timing timeAgainstBaseline(ProcessCall call, void* context, StereoBuffers& buffers, int block);
