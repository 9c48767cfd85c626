// LV2 run cost in ns per stereo frame, through the stereo plug-in's
// descriptor, beside the same baseline as the VST 2 bench: the library in
// dist/linux/lv2 as hosts load it, and the same code linked in here, which the
// kernel choice on the command line reaches. The LV2 layer reads three control
// ports per run and then hands the buffers to the engine, so at 512 frames it
// should cost what the VST 2 effect does.
#include "effect/GainKernels.h"
#include "timing/StereoTiming.h"
#include "tests/lv2/Lv2Bundle.h"

#include <lv2/core/lv2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace {

struct Plugin {
    const LV2_Descriptor* descriptor;
    LV2_Handle handle;
    float controls[3];
    // The buffers that the ports point at now, so a call connects only when they change.
    float* connected[4] = {};
};

// As a host runs it: audio ports connected when the buffers move, then run.
void run(void* context, float** in, float** out, int frames)
{
    auto* p = static_cast<Plugin*>(context);
    float* const buffers[4] = {in[0], in[1], out[0], out[1]};
    for (uint32_t i = 0; i < 4; ++i)
        if (p->connected[i] != buffers[i]) {
            p->descriptor->connect_port(p->handle, 3 + i, buffers[i]);
            p->connected[i] = buffers[i];
        }
    p->descriptor->run(p->handle, static_cast<uint32_t>(frames));
}

Timing timeRuns(const LV2_Descriptor* descriptor, StereoBuffers& b, int block, float leap, float implode)
{
    Plugin p{descriptor,
             descriptor ? descriptor->instantiate(descriptor, 48000.0, "", nullptr) : nullptr,
             {leap, 0.8f, implode}};
    if (!p.handle)
        return Timing{};
    for (uint32_t port = 0; port < 3; ++port)
        descriptor->connect_port(p.handle, port, &p.controls[port]);
    descriptor->activate(p.handle);
    const Timing t = timeAgainstBaseline(run, &p, b, block);
    descriptor->deactivate(p.handle);
    descriptor->cleanup(p.handle);
    return t;
}

} // namespace

// Block sizes and a kernel set may be given on the command line, as for bench_effect.
int main(int argc, char** argv)
{
    const BenchOptions options = readBenchOptions(argc, argv);
    const Lv2Bundle shipped("flickwise_stereo.lv2");
    if (!shipped.error().empty()) {
        std::fprintf(stderr, "bench_lv2: %s\n", shipped.error().c_str());
        return 1;
    }
    const char* kernelName = kernelSetName(useKernels(options.kernels));
    struct Library {
        const char* name;
        const LV2_Descriptor* descriptor;
    };
    const Library libraries[] = {{"shipped", shipped.descriptor(0)}, {"linked", lv2_descriptor(0)}};
    std::printf("LV2 run, stereo, ns per frame (best of 12 runs of 2M frames, interleaved with the baseline)\n");
    std::printf("kernels: the CPU's best in the shipped library, %s in the linked one\n", kernelName);
    std::printf("%6s %8s %5s %8s %10s %10s %7s %9s\n", "block", "library", "leap", "implode", "run", "baseline",
                "ratio", "cpu@48k");
    for (int block : options.blocks) {
        StereoBuffers b(block);
        for (const Library& library : libraries)
            for (float leap : {0.0f, 0.5f, 1.0f})
                for (float implode : {0.0f, 1.0f}) {
                    const Timing t = timeRuns(library.descriptor, b, block, leap, implode);
                    if (t.subject >= 1e30)
                        return 1;
                    std::printf("%6d %8s %5.1f %8s %10.3f %10.3f %7.2f %8.4f%%\n", block, library.name, leap,
                                implode > 0.5f ? "on" : "off", t.subject, t.baseline, t.subject / t.baseline,
                                cpuPercentAt48k(t.subject));
                }
    }
    return 0;
}
