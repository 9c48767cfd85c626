// The real DLLs, loaded as a host loads them: LoadLibrary, GetProcAddress("main"),
// then nothing but the AEffect record.
#include "fixtures/RecordingHost.h"
#include "fixtures/ReferenceModel.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <random>
#include <string>

namespace {

using MainProc = AEffect*(VSTCALLBACK*)(audioMasterCallback);

// What one DLL must report about itself; each row of the table below runs through every PluginDll
// test.
struct Variant {
    const char* dll;
    int channels;
    VstInt32 uniqueID;
    VstInt32 flags; // with effFlagsHasEditor: the DLLs carry their editor
};

const Variant kVariants[] = {
    {"flickwise_stereo.dll", 2, 0x466C6953, 537},
    {"flickwise_mono.dll", 1, 0x466C6963, 529},
};

// Loads the DLL afresh for each test and finds its entry point. A test has to close its effects
// itself, since the code behind effClose is unmapped once TearDown frees the library.
class PluginDll : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override
    {
        const std::string path = std::string(FW_DIST_DIR) + "/" + GetParam().dll;
        module = LoadLibraryA(path.c_str());
        // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
        // the module for null.
        ASSERT_NE(module, nullptr) << path << " error " << GetLastError();
        entry = reinterpret_cast<MainProc>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
        ASSERT_NE(entry, nullptr);
        RecordingHost::reset();
    }
    void TearDown() override
    {
        if (module)
            FreeLibrary(module);
    }
    HMODULE module = nullptr;
    MainProc entry = nullptr;
};

// Gives the readable end of the test name, stereo or mono; GoogleTest wants these unique and free
// of dots.
std::string dllName(const ::testing::TestParamInfo<Variant>& info)
{
    return info.param.channels == 2 ? "stereo" : "mono";
}

} // namespace

TEST_P(PluginDll, MainBuildsTheRecordThroughTheExport)
{
    AEffect* effect = entry(RecordingHost::callback);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->numInputs, GetParam().channels);
    EXPECT_EQ(effect->numOutputs, GetParam().channels);
    EXPECT_EQ(effect->uniqueID, GetParam().uniqueID);
    EXPECT_EQ(effect->flags, GetParam().flags);
    EXPECT_EQ(effect->numParams, 3);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
}

TEST_P(PluginDll, AncientHostGetsNull)
{
    // Replaces the reset done in SetUp and has to come before the entry call, during which the
    // plug-in decides. A null result leaves nothing to close.
    RecordingHost::reset(0);
    EXPECT_EQ(entry(RecordingHost::callback), nullptr);
}

TEST_P(PluginDll, OnlyMainIsLookedUpOn32Bit)
{
    // The pointer size of the test equals that of the DLL, because a process can load only
    // libraries of its own bitness.
    const bool is64 = sizeof(void*) == 8;
    EXPECT_EQ(GetProcAddress(module, "VSTPluginMain") != nullptr, is64) << "64-bit builds also export the 2.4 name";
}

// A host that runs the FPU at 64-bit precision with exceptions unmasked must
// still get exactly the reference output, and keep its control word.
TEST_P(PluginDll, ProcessesExactlyWhateverTheHostsFpuMode)
{
    AEffect* effect = entry(RecordingHost::callback);
    ASSERT_NE(effect, nullptr);
    const int channels = GetParam().channels;
    const int frames = 2048;
    // The fixed seed makes the noise the same on each run.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    // Both copies are taken while the buffers are still zero. Three blocks of 600 use 1800 of the
    // 2048 frames.
    ReferenceModel::Buffers in(channels, std::vector<float>(frames)), out = in, expected = in;
    for (auto& ch : in)
        for (float& s : ch)
            s = dist(rng);
    ReferenceModel model;
    // The settings change between blocks while effect and model carry on, so state left from one
    // block has to match in the next as well.
    const float settings[][3] = {{0.3f, 0.9f, 0.0f}, {-0.5f, 0.2f, 1.0f}, {0.77f, 0.1f, 0.6f}};
#if !defined(_WIN64)
    // Precision 64 bits, invalid/zero-divide/overflow unmasked; read back, as the
    // CPU reports its reserved bit its own way.
    unsigned short hostWord = 0x1332, seen = 0;
    __asm__ volatile("fldcw %0\n\tfnstcw %0" : "+m"(hostWord));
#endif
    int done = 0;
    for (const auto& s : settings) {
        for (int p = 0; p < 3; ++p)
            effect->setParameter(effect, p, s[p]);
        model.leap = s[0] < 0 ? 0.0f : s[0]; // a negative leap means the shortest leap
        model.polarize = s[1];
        model.implode = s[2];
        std::vector<float*> ip, op;
        for (int ch = 0; ch < channels; ++ch) {
            ip.push_back(in[ch].data() + done);
            op.push_back(out[ch].data() + done);
        }
        effect->processReplacing(effect, ip.data(), op.data(), 600);
#if !defined(_WIN64)
        // Read straight after the call. On a mismatch the loop ends before done advances, so done
        // counts the blocks that both sides have finished, and the failure is reported only once
        // the standard mode is back.
        __asm__ volatile("fnstcw %0" : "=m"(seen));
        if (seen != hostWord)
            break;
#endif
        model.processReplacing(in, expected, done, 600);
        done += 600;
    }
#if !defined(_WIN64)
    unsigned short standard = 0x037F;
    // Pending exceptions are cleared first, because fldcw itself would raise one that is still
    // unmasked.
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(standard));
    EXPECT_EQ(seen, hostWord) << "the plug-in left the host's control word alone, after block " << done / 600;
#endif
    // A comparison of bits, not of closeness, over the finished blocks alone.
    for (int ch = 0; ch < channels; ++ch)
        EXPECT_EQ(std::memcmp(out[ch].data(), expected[ch].data(), done * sizeof(float)), 0) << "channel " << ch;
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST_P(PluginDll, TwoInstancesKeepTheirOwnState)
{
    AEffect* a = entry(RecordingHost::callback);
    AEffect* b = entry(RecordingHost::callback);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both effects come from one loaded module, so a parameter kept in a global would show up in
    // b, which must still read its default of 0.5.
    a->setParameter(a, 1, 1.0f);
    EXPECT_EQ(b->getParameter(b, 1), 0.5f);
    a->dispatcher(a, effClose, 0, 0, nullptr, 0.0f);
    b->dispatcher(b, effClose, 0, 0, nullptr, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Builds, PluginDll, ::testing::ValuesIn(kVariants), dllName);
