// processReplacing cost in ns per stereo frame, beside a plain out = in * g loop
// over the same buffers, compiled the same way. Also checks that the measured
// output is bit-identical to the reference model.
#include "effect/GainKernels.h"
#include "timing/StereoTiming.h"
#include "fixtures/ReferenceModel.h"
#include "vst/AEffect.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster);

namespace {

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

void processReplacing(void* context, float** in, float** out, int frames)
{
    auto* effect = static_cast<AEffect*>(context);
    effect->processReplacing(effect, in, out, frames);
}

bool matchesReference(float leap, float implode)
{
    AEffect* effect = VSTPluginMain(host);
    effect->setParameter(effect, 0, leap);
    effect->setParameter(effect, 2, implode);
    ReferenceModel model;
    model.leap = leap;
    model.implode = implode;
    const int frames = 5000;
    StereoBuffers b(frames);
    ReferenceModel::Buffers in = {b.in[0], b.in[1]}, expected = {b.out[0], b.out[1]};
    int done = 0;
    for (int block : {32, 512, 4096, 1}) {
        const int n = std::min(block, frames - done);
        float* i[2] = {b.inPtr[0] + done, b.inPtr[1] + done};
        float* o[2] = {b.outPtr[0] + done, b.outPtr[1] + done};
        effect->processReplacing(effect, i, o, n);
        model.processReplacing(in, expected, done, n);
        done += n;
    }
    bool same = true;
    for (int ch = 0; ch < 2; ++ch)
        same = same && std::memcmp(b.out[ch].data(), expected[ch].data(), done * sizeof(float)) == 0;
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return same;
}

} // namespace

// Block sizes may be given on the command line (32, 64, 128, 512 and 4096 by default),
// and with --sse2 or --avx a lesser kernel set than the CPU's best, to see what
// hosts on older CPUs get.
int main(int argc, char** argv)
{
    const BenchOptions options = readBenchOptions(argc, argv);
    std::printf(
        "processReplacing, stereo, ns per frame (best of 12 runs of 2M frames, interleaved with the baseline)\n");
    std::printf("kernels: %s\n", kernelSetName(useKernels(options.kernels)));
    std::printf("%6s %5s %8s %10s %10s %7s %9s %s\n", "block", "leap", "implode", "effect", "baseline", "ratio",
                "cpu@48k", "bit-exact");
    bool allExact = true;
    for (int block : options.blocks) {
        StereoBuffers b(block);
        for (float leap : {0.0f, 0.5f, 1.0f})
            for (float implode : {0.0f, 1.0f}) {
                AEffect* effect = VSTPluginMain(host);
                effect->setParameter(effect, 0, leap);
                effect->setParameter(effect, 1, 0.8f);
                effect->setParameter(effect, 2, implode);
                const Timing t = timeAgainstBaseline(processReplacing, effect, b, block);
                effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
                const bool exact = matchesReference(leap, implode);
                allExact = allExact && exact;
                std::printf("%6d %5.1f %8s %10.3f %10.3f %7.2f %8.4f%% %s\n", block, leap,
                            implode > 0.5f ? "on" : "off", t.subject, t.baseline, t.subject / t.baseline,
                            cpuPercentAt48k(t.subject), exact ? "yes" : "NO");
            }
    }
    return allExact ? 0 : 1;
}
