// Hosts scan, load and unload plug-ins many times in one process. Every
// shipped Linux library goes through 1,000 dlopen and dlclose cycles, and
// where it is a plug-in each cycle also makes an instance, runs it and ends it,
// as a scan does; the heap may not grow by 1 MB over all of them. Each cycle
// must really unload the library, or the count would prove nothing.
#include "vst/AEffect.h"

#include <gtest/gtest.h>
#include <lv2/core/lv2.h>
#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kCycles = 1000;
// The first loads fill caches of the loader and of the C library for good.
constexpr int kWarmUp = 20;
constexpr size_t kMaxGrowth = 1 << 20;
constexpr int kFrames = 64;
// More than any of the plug-ins has; an LV2 plug-in ignores ports beyond its last.
constexpr uint32_t kPorts = 16;

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// What a scan does with a VST 2 plug-in: make it, open it, run a block, close it.
void exerciseVst(AEffect* (*entry)(audioMasterCallback))
{
    AEffect* effect = entry(hostCallback);
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> in(kFrames * 2, 0.25f), out(kFrames * 2);
    float* ins[2] = {in.data(), in.data() + kFrames};
    float* outs[2] = {out.data(), out.data() + kFrames};
    effect->processReplacing(effect, ins, outs, kFrames);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

void exerciseLv2(const LV2_Descriptor* (*entry)(uint32_t))
{
    const LV2_Descriptor* descriptor = entry(0);
    ASSERT_NE(descriptor, nullptr);
    const LV2_Feature* const features[] = {nullptr};
    LV2_Handle instance = descriptor->instantiate(descriptor, 48000.0, "/nonexistent/", features);
    ASSERT_NE(instance, nullptr);
    std::vector<float> buffers(kPorts * kFrames, 0.25f);
    for (uint32_t port = 0; port < kPorts; ++port)
        descriptor->connect_port(instance, port, buffers.data() + port * kFrames);
    descriptor->activate(instance);
    descriptor->run(instance, kFrames);
    descriptor->deactivate(instance);
    descriptor->cleanup(instance);
}

// One cycle; false once the library stays loaded after dlclose.
bool cycle(const std::string& path)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    if (!library)
        return false;
    if (void* vst = dlsym(library, "VSTPluginMain"))
        exerciseVst(reinterpret_cast<AEffect* (*)(audioMasterCallback)>(vst));
    else if (void* lv2 = dlsym(library, "lv2_descriptor"))
        exerciseLv2(reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(lv2));
    dlclose(library);
    void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still)
        dlclose(still);
    return !still;
}

std::vector<std::string> shippedLibraries()
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FW_LINUX_DIST_DIR))
        if (entry.is_regular_file() && entry.path().extension() == ".so")
            found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

TEST(LinuxUnload, ThousandCyclesOfEveryLibraryKeepTheHeap)
{
    const std::vector<std::string> libraries = shippedLibraries();
    // Both builds in both formats at the least.
    ASSERT_GE(libraries.size(), 4u) << "in " << FW_LINUX_DIST_DIR;
    for (const std::string& path : libraries) {
        SCOPED_TRACE(path);
        for (int i = 0; i < kWarmUp; ++i)
            ASSERT_TRUE(cycle(path)) << "dlclose left the library loaded";
        const size_t before = heapInUse();
        for (int i = 0; i < kCycles; ++i)
            ASSERT_TRUE(cycle(path)) << "dlclose left the library loaded in cycle " << i;
        const size_t after = heapInUse();
        const long long growth = static_cast<long long>(after) - static_cast<long long>(before);
        std::printf("%s: heap %+lld bytes over %d cycles\n", path.c_str(), growth, kCycles);
        EXPECT_LT(growth, static_cast<long long>(kMaxGrowth));
    }
}
