// The Linux VST 2 plug-ins, loaded as a Linux host loads them: dlopen, dlsym of
// "VSTPluginMain" (or "main"), then nothing but the AEffect record.
#include "fixtures/BufferLayouts.h"
#include "fixtures/RecordingHost.h"
#include "fixtures/ReferenceModel.h"

#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using MainProc = AEffect* (*)(audioMasterCallback);

// What one build must report about itself; the tests compare the loaded effect's record and
// answers with these fields.
struct Variant {
    const char* file;
    int channels;
    VstInt32 uniqueID;
    VstInt32 flags; // as the DLLs: effFlagsHasEditor 1, canMono 8, canReplacing 16, noSoundInStop 512
    const char* effectName;
    VstIntPtr canDo1in2out; // and 2in2out
};

// The flags add up to 537 for stereo and 529 for mono, which differ only by the canMono bit.
const Variant kVariants[] = {
    {"flickwise_stereo.so", 2, 0x466C6953, 1 + 8 + 16 + 512, "Flickwise (stereo)", 1},
    {"flickwise_mono.so", 1, 0x466C6963, 1 + 16 + 512, "Flickwise (mono)", -1},
};

std::string pathOf(const Variant& v) { return std::string(FW_VST_DIST_DIR) + "/" + v.file; }

// Gives each test its own load of the library and a new effect made by the entry point. A failed
// ASSERT in SetUp skips the test body, but TearDown still runs.
class LinuxPlugin : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves the library's functions at load, so a missing symbol fails here with a
        // message and not in the middle of a later call.
        module = dlopen(pathOf(GetParam()).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        entry = reinterpret_cast<MainProc>(dlsym(module, "VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
        // The host's answers are shared by the tests, and one test makes it answer version 0, so
        // they are put back before the entry point is called.
        RecordingHost::reset();
        effect = entry(RecordingHost::callback);
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override
    {
        // Null when SetUp stopped early. The effect must be closed before dlclose, because its
        // dispatcher is code inside the library.
        if (effect) {
            EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
        }
        if (module)
            dlclose(module);
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
    }
    // Fetches a string answer. The buffer is zeroed first, so an opcode that writes nothing gives
    // an empty string and not leftover stack bytes.
    std::string text(VstInt32 opcode, VstInt32 index = 0)
    {
        char buffer[300];
        std::memset(buffer, 0, sizeof buffer);
        dispatch(opcode, index, 0, buffer);
        return buffer;
    }
    void* module = nullptr;
    MainProc entry = nullptr;
    AEffect* effect = nullptr;
};

// GoogleTest appends this to each test's name, so it has to be unique for each variant and made of
// letters, digits or underscores.
std::string variantName(const ::testing::TestParamInfo<Variant>& info)
{
    return info.param.channels == 2 ? "stereo" : "mono";
}

} // namespace

TEST_P(LinuxPlugin, BothNamesAreOneEntryPoint)
{
    EXPECT_EQ(reinterpret_cast<void*>(entry), dlsym(module, "main")) << "old hosts look up main";
    // The effect made in SetUp stays alive through this second call and is still closed by
    // TearDown; the refused call returns null, so it leaves nothing to close.
    RecordingHost::reset(0);
    EXPECT_EQ(entry(RecordingHost::callback), nullptr) << "a host that answers version 0 gets nothing";
}

TEST_P(LinuxPlugin, RecordIsTheDlls)
{
    const Variant& v = GetParam();
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->numInputs, v.channels);
    EXPECT_EQ(effect->numOutputs, v.channels);
    EXPECT_EQ(effect->uniqueID, v.uniqueID);
    EXPECT_EQ(effect->flags, v.flags);
    EXPECT_EQ(effect->numParams, 3);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_EQ(effect->ioRatio, 1.0f);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_EQ(effect->processDoubleReplacing, nullptr);
}

// Here the editor has no X server to open on (ctest runs without one), or a
// window id that is none: it says so, and everything else still answers.
TEST_P(LinuxPlugin, TheEditorGivesItsSizeAndOpensNothingWithoutAWindowToOpenIn)
{
    // The plug-in answers by storing the address of a rectangle through the pointer it is given,
    // hence a pointer to a pointer. Only the differences between edges are checked, not where the
    // rectangle lies.
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 417);
    EXPECT_EQ(rect->bottom - rect->top, 403);
    int parent = 0;
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &parent), 0);
    // Idle and close are sent although the open was refused, and the size must still be available
    // afterwards.
    EXPECT_EQ(dispatch(effEditIdle), 0);
    EXPECT_EQ(dispatch(effEditClose), 0);
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 417);
}

TEST_P(LinuxPlugin, TextsAndAnswersAreTheDlls)
{
    const Variant& v = GetParam();
    // No parameter has been set on this new effect, so the displays show its defaults. The padding
    // spaces in the names and labels are part of the expected text.
    const std::pair<std::string, std::string> texts[] = {
        {text(effGetEffectName), v.effectName},
        {text(effGetVendorString), "Grimbolt"},
        {text(effGetProductString), "Super Grimbolt bipolar VST plugin pack"},
        {text(effGetProgramName), "vevuzu"},
        {text(effGetParamName, 0), "  leap  "},
        {text(effGetParamName, 1), "polarize"},
        {text(effGetParamName, 2), "implode"},
        {text(effGetParamDisplay, 0), "1"},
        {text(effGetParamLabel, 0), "sample "},
        {text(effGetParamDisplay, 1), "0.500"},
        {text(effGetParamLabel, 1), "amount"},
        {text(effGetParamDisplay, 2), "no"},
    };
    for (const auto& [got, want] : texts)
        EXPECT_EQ(got, want);
    // Hosts list the one program by name, and no other.
    char program[32] = {};
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 0, -1, program), 1);
    EXPECT_STREQ(program, "vevuzu");
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 1, -1, program), 0);
    EXPECT_EQ(dispatch(effGetVendorVersion), 1010);
    EXPECT_EQ(dispatch(effGetVstVersion), 2200);
    const std::pair<const char*, VstIntPtr> canDo[] = {
        {"plugAsChannelInsert", 1},  {"plugAsSend", 1},           {"mixDryWet", 1},         {"1in1out", 1},
        {"1in2out", v.canDo1in2out}, {"2in2out", v.canDo1in2out}, {"receiveVstEvents", -1}, {"", -1},
    };
    for (const auto& [capability, answer] : canDo) {
        // The dispatcher takes a pointer to non-const data, so each capability is copied into a
        // writable string first.
        std::string buffer = capability;
        EXPECT_EQ(dispatch(effCanDo, 0, 0, buffer.data()), answer) << '"' << capability << '"';
    }
}

// Blocks of uneven sizes through both process calls, parameters changed
// between blocks, each output bit for bit the model's.
TEST_P(LinuxPlugin, AudioIsTheReferenceModelsBitForBit)
{
    const int channels = GetParam().channels;
    const int frames = 6000;
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> dist(-1.5f, 1.5f);
    // The copies are taken before the noise is filled in, so out and expected both start as zeros.
    // The accumulating call adds to what is already there, so the two must start equal.
    ReferenceModel::Buffers in(channels, std::vector<float>(frames)), out = in, expected = in;
    for (auto& ch : in)
        for (float& s : ch)
            s = dist(rng);
    struct Block {
        int frames;
        float leap, polarize, implode;
        bool accumulate;
    };
    // The frame counts add up to the 6000 frames of the buffers: 1, 701, 1034, 2058, 3057, 6000. A
    // changed block must keep that sum, or the last one would run past the end or leave frames
    // unprocessed.
    const Block blocks[] = {
        {1, 0.0f, 0.5f, 0.0f, false},     {700, 0.06f, 1.0f, 0.0f, false}, {333, 1.0f, 0.8f, 0.0f, true},
        {1024, 0.3f, 0.15f, 1.0f, false}, {999, 0.1f, 1.0f, 0.5f, true},   {2943, 0.77f, 0.0f, 0.7f, false},
    };
    // One model serves all the blocks, as one effect does, so whatever either carries over from
    // block to block is compared too.
    ReferenceModel model;
    int done = 0;
    for (const Block& b : blocks) {
        const float values[] = {b.leap, b.polarize, b.implode};
        for (int p = 0; p < 3; ++p)
            effect->setParameter(effect, p, values[p]);
        model.leap = b.leap;
        model.polarize = b.polarize;
        model.implode = b.implode;
        // Both calls take an array with one pointer per channel, rebuilt for each block at the
        // current frame; the third block, for example, starts at frame 701.
        std::vector<float*> ip, op;
        for (int ch = 0; ch < channels; ++ch) {
            ip.push_back(in[ch].data() + done);
            op.push_back(out[ch].data() + done);
        }
        if (b.accumulate) {
            effect->process(effect, ip.data(), op.data(), b.frames);
            model.process(in, expected, done, b.frames);
        } else {
            effect->processReplacing(effect, ip.data(), op.data(), b.frames);
            model.processReplacing(in, expected, done, b.frames);
        }
        done += b.frames;
    }
    ASSERT_EQ(done, frames);
    for (int ch = 0; ch < channels; ++ch)
        EXPECT_EQ(std::memcmp(out[ch].data(), expected[ch].data(), frames * sizeof(float)), 0) << "channel " << ch;
}

// Every way a host may share buffers, through both calls, against the model
// on separate copies.
TEST_P(LinuxPlugin, EveryBufferLayoutGivesTheModelsOutput)
{
    const int channels = GetParam().channels;
    for (const BufferLayout& layout : bufferLayouts(channels))
        for (const LayoutSetting& s : kLayoutSettings)
            for (bool accumulate : {false, true}) {
                // A new effect for each combination keeps anything an earlier run left inside from
                // reaching this one. It lives beside the fixture's own effect.
                AEffect* fresh = entry(RecordingHost::callback);
                ASSERT_NE(fresh, nullptr);
                const float values[] = {s.leap, s.polarize, s.implode};
                for (int p = 0; p < 3; ++p)
                    fresh->setParameter(fresh, p, values[p]);
                // The lambda is the only link to the plug-in: checkLayout passes it the channel
                // pointers and frame count, and it forwards them to the call under test. An empty
                // result means agreement.
                const std::string difference =
                    checkLayout(layout, channels, s, accumulate, [&](float** in, float** out, int frames) {
                        (accumulate ? fresh->process : fresh->processReplacing)(fresh, in, out, frames);
                    });
                EXPECT_EQ(difference, "")
                    << layout.name << ", " << (accumulate ? "process" : "processReplacing") << ", leap " << s.leap
                    << " polarize " << s.polarize << " implode " << s.implode;
                // TearDown closes just the fixture's effect, so this one is closed here.
                fresh->dispatcher(fresh, effClose, 0, 0, nullptr, 0.0f);
            }
}

// Runs each TEST_P above once for the stereo build and once for the mono one.
INSTANTIATE_TEST_SUITE_P(Builds, LinuxPlugin, ::testing::ValuesIn(kVariants), variantName);

// A host that loads both builds into one process, the first one globally, must
// still get each build's own effect: nothing inside one may bind to the other.
TEST(LinuxPlugins, TwoBuildsInOneProcessStayApart)
{
    // RTLD_GLOBAL offers the stereo build's symbols to libraries loaded later, so the order
    // matters: the mono build comes second and could pick up same-named symbols from the first.
    void* stereo = dlopen(pathOf(kVariants[0]).c_str(), RTLD_NOW | RTLD_GLOBAL);
    void* mono = dlopen(pathOf(kVariants[1]).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(stereo, nullptr) << dlerror();
    ASSERT_NE(mono, nullptr) << dlerror();
    RecordingHost::reset();
    void* handles[] = {stereo, mono};
    for (int i = 0; i < 2; ++i) {
        // Both libraries export the same name; looking it up through each handle finds that
        // library's own entry point.
        auto entry = reinterpret_cast<MainProc>(dlsym(handles[i], "main"));
        ASSERT_NE(entry, nullptr);
        AEffect* effect = entry(RecordingHost::callback);
        ASSERT_NE(effect, nullptr);
        // A mono build bound to the stereo code would show here, with the stereo ID and 2 outputs
        // where 1 is expected.
        EXPECT_EQ(effect->uniqueID, kVariants[i].uniqueID) << kVariants[i].file;
        EXPECT_EQ(effect->numOutputs, kVariants[i].channels) << kVariants[i].file;
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
    dlclose(mono);
    dlclose(stereo);
}
