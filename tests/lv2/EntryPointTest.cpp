// The plug-in through its LV2 entry points, as a host drives it, bit for bit
// against the reference model, the worked examples and the VST 2 build.
#include "Lv2Rig.h"
#include "fixtures/RecordingHost.h"
#include "vst/AEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

extern "C" AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster);

namespace {

using Buffers = ReferenceModel::Buffers;

#if FLICKWISE_MONO
constexpr const Lv2Variant& kVariant = kMonoVariant;
#else
constexpr const Lv2Variant& kVariant = kStereoVariant;
#endif
constexpr float kDefaults[3] = {0.0f, 0.5f, 0.0f};

class Lv2EntryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(bundle.error(), ""); }

    std::unique_ptr<Lv2Rig> rig(Buffers input)
    {
        auto r = std::make_unique<Lv2Rig>(bundle, kVariant, std::move(input));
        EXPECT_TRUE(r->valid());
        return r;
    }

    // The first frames of channel 0 for a constant input of 1.0, from a fresh instance.
    std::vector<float> unitResponse(float leap, float polarize, float implode, int frames)
    {
        auto r = rig(constantSignal(kVariant.channels, frames, 1.0f));
        r->controls[0] = leap;
        r->controls[1] = polarize;
        r->controls[2] = implode;
        r->connectAt(0);
        r->instance().activate();
        r->run(frames);
        return r->out[0];
    }

    Lv2Bundle bundle{kVariant.bundle};
};

TEST_F(Lv2EntryTest, TheLibraryDescribesOnePluginUnderItsFixedUri)
{
    const LV2_Descriptor* d = bundle.descriptor(0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->URI, kVariant.uri);
    EXPECT_EQ(bundle.descriptor(1), nullptr);
    EXPECT_EQ(bundle.descriptor(0xffffffffu), nullptr);
    EXPECT_EQ(d->extension_data("http://lv2plug.in/ns/ext/state#interface"), nullptr);
}

// Flips are counted in frames, so every rate gives the same output.
TEST_F(Lv2EntryTest, InstantiatesAtAnySampleRate)
{
    for (double rate : {1.0, 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 768000.0}) {
        Lv2Instance instance(bundle.descriptor(0), rate, bundle.path());
        EXPECT_TRUE(instance.valid()) << rate;
    }
}

// Host-driven life: random blocks of 0 to 4096 frames, parameters and
// connections changed between runs, in place now and then, and a deactivate
// and activate on the way, which starts the pattern again.
TEST_F(Lv2EntryTest, RandomBlocksMatchTheReferenceModel)
{
    constexpr int kFrames = 600000;
    auto r = rig(noiseSignal(kVariant.channels, kFrames + 1, 7));
    Buffers expected = r->out;
    ReferenceModel model;
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float implodeValues[] = {0.0f, 0.5f, 0.50000006f, 1.0f, 0.3f, 0.9f};
    r->instance().activate();
    int runs = 0;
    while (r->position < kFrames) {
        const int n = std::min<int>(kFrames - r->position, rng() % 8 == 0 ? static_cast<int>(rng() % 2) : static_cast<int>(rng() % 4097));
        if (rng() % 3 == 0) {
            r->controls[0] = unit(rng);
            r->controls[1] = rng() % 4 == 0 ? 1.0f : unit(rng);
            r->controls[2] = implodeValues[rng() % 6];
        }
        r->connectAt(r->position);
        // An unconnected control counts as its default.
        float seen[3];
        for (uint32_t p = 0; p < 3; ++p) {
            seen[p] = r->controls[p];
            if (rng() % 10 == 0) {
                r->instance().connect(p, nullptr);
                seen[p] = kDefaults[p];
            }
        }
        if (rng() % 5 == 0) {
            // In place: the outputs hold the input when the run starts.
            for (int ch = 0; ch < kVariant.channels; ++ch) {
                auto& o = r->out[static_cast<size_t>(ch)];
                std::copy_n(r->in[static_cast<size_t>(ch)].begin() + r->position, n, o.begin() + r->position);
                r->instance().connect(kFirstInputPort + static_cast<uint32_t>(ch), o.data() + r->position);
            }
        }
        if (runs++ % 97 == 50) {
            r->instance().deactivate();
            r->instance().activate();
            model.countdown = 0;
            model.pending = 1;
        }
        model.leap = seen[0];
        model.polarize = seen[1];
        model.implode = seen[2];
        model.processReplacing(r->in, expected, r->position, n);
        r->run(n);
    }
    EXPECT_GT(runs, 250);
    // The frame after the stream stays unwritten.
    EXPECT_EQ(firstDifference(r->out, expected), "");
}

TEST_F(Lv2EntryTest, WorkedExamplesFromTheFirstFrame)
{
    struct Case {
        float leap, polarize, implode;
        std::vector<float> output;
    };
    const Case cases[] = {
        {0.0f, 0.5f, 0.0f, {0, 1, 0, 1, 0, 1}},         // the defaults: every other frame silenced
        {0.0f, 1.0f, 0.0f, {-1, 1, -1, 1, -1, 1}},
        {0.06f, 1.0f, 0.0f, {-1, 1, 1, -1, 1, 1}},      // leap 2
        {0.1f, 1.0f, 0.0f, {-1, 1, 1, 1, -1, 1}},       // leap 3
        {0.0f, 0.25f, 0.0f, {0.5f, 1, 0.5f, 1, 0.5f, 1}},
        {0.0f, 0.0f, 0.0f, {1, 1, 1, 1, 1, 1}},         // gain +1: the pattern runs unheard
        {0.0f, 1.0f, 1.0f, {0, 0, 0, 0, 0, 0}},         // fold of full scale
        {0.0f, 0.75f, 1.0f, {-0.5f, 0, -0.5f, 0, -0.5f, 0}},
        {0.0f, 1.0f, 0.5f, {-1, 1, -1, 1, -1, 1}},      // 0.5 is off
    };
    for (const Case& c : cases) {
        std::vector<float> got = unitResponse(c.leap, c.polarize, c.implode, 6);
        EXPECT_EQ(got, c.output) << "leap " << c.leap << " polarize " << c.polarize << " implode " << c.implode;
    }
    const std::vector<float> longLeap = unitResponse(1.0f, 1.0f, 0.0f, 165);
    for (int i = 0; i < 165; ++i)
        EXPECT_EQ(longLeap[static_cast<size_t>(i)], i % 82 == 0 ? -1.0f : 1.0f) << i;
}

// A host that never activates gets a fresh instance's output; activate after
// deactivate starts the pattern again, and a run of 0 frames changes nothing.
TEST_F(Lv2EntryTest, LifecycleAndEmptyRuns)
{
    auto r = rig(constantSignal(kVariant.channels, 20, 1.0f));
    r->controls[0] = 0.1f; // leap 3
    r->controls[1] = 1.0f;
    r->connectAt(0);
    r->run(5); // no activate: frames 0 and 4 flip
    r->connectAt(5);
    r->run(0);
    r->connectAt(5);
    r->run(2); // the pattern runs on: 1, 1
    r->instance().deactivate();
    r->instance().activate();
    r->connectAt(7);
    r->run(5); // flips at once again
    const std::vector<float> expected{-1, 1, 1, 1, -1, 1, 1, -1, 1, 1, 1, -1};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(r->out[0][static_cast<size_t>(i)], expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(r->out[0][12], kUntouched);
}

// A missing buffer processes nothing and keeps the pattern where it was,
// as the VST 2 build does for null channels.
TEST_F(Lv2EntryTest, UnconnectedAudioPortsProcessNothing)
{
    const uint32_t outputs = kFirstInputPort + static_cast<uint32_t>(kVariant.channels);
    for (uint32_t missing = kFirstInputPort; missing < outputs + static_cast<uint32_t>(kVariant.channels); ++missing) {
        auto r = rig(constantSignal(kVariant.channels, 8, 1.0f));
        r->controls[1] = 1.0f;
        r->connectAt(0);
        r->instance().activate();
        r->instance().connect(missing, nullptr);
        r->instance().run(4);
        for (const auto& channel : r->out)
            EXPECT_EQ(channel[0], kUntouched) << "port " << missing;
        r->connectAt(0);
        r->run(2);
        EXPECT_EQ(r->out[0][0], -1.0f) << "port " << missing;
        EXPECT_EQ(r->out[0][1], 1.0f) << "port " << missing;
    }
    // Ports beyond the last are ignored.
    auto r = rig(constantSignal(kVariant.channels, 4, 1.0f));
    float stray = 0.0f;
    r->connectAt(0);
    r->instance().connect(outputs + static_cast<uint32_t>(kVariant.channels), &stray);
    r->instance().connect(1000, &stray);
    r->run(4);
    EXPECT_EQ(r->out[0], (std::vector<float>{0, 1, 0, 1}));
}

// More frames in one run than any host would pass, with nothing announced.
TEST_F(Lv2EntryTest, AVeryLongRunIsProcessedInFull)
{
    constexpr int kFrames = (1 << 21) + 3;
    auto r = rig(noiseSignal(kVariant.channels, kFrames, 11));
    r->controls[0] = 0.37f;
    r->controls[1] = 0.9f;
    r->controls[2] = 1.0f;
    ReferenceModel model;
    model.leap = 0.37f;
    model.polarize = 0.9f;
    model.implode = 1.0f;
    Buffers expected = r->out;
    model.processReplacing(r->in, expected, 0, kFrames);
    r->connectAt(0);
    r->instance().activate();
    r->run(kFrames);
    EXPECT_EQ(firstDifference(r->out, expected), "");
}

// Control values that no host should send give a defined result, and the one
// that the VST 2 build gives.
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(Lv2EntryTest, NonFiniteControlsGiveDefinedResults)
{
    struct Case {
        float leap, polarize, implode;
        std::vector<float> output;
    };
    const Case cases[] = {
        {kNaN, 1.0f, 0.0f, {-1, 1, -1, 1, -1, 1}},     // leap NaN: the shortest leap
        {-1.0f, 1.0f, 0.0f, {-1, 1, -1, 1, -1, 1}},    // negative: the same
        {kInf, 1.0f, 0.0f, {-1, 1, 1, 1, 1, 1}},       // one flip, then a leap beyond reach
        {0.0f, kNaN, 0.0f, {0, 1, 0, 1, 0, 1}},        // a gain that is no number mutes the flip
        {0.0f, -kInf, 0.0f, {0, 1, 0, 1, 0, 1}},
        {0.0f, 3e38f, 0.0f, {0, 1, 0, 1, 0, 1}},       // overflows the float gain
        {0.0f, 1.0f, kNaN, {-1, 1, -1, 1, -1, 1}},     // NaN is not above 0.5: fold off
        {0.0f, 1.0f, kInf, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<float> got = unitResponse(c.leap, c.polarize, c.implode, 6);
        EXPECT_EQ(got, c.output) << "leap " << c.leap << " polarize " << c.polarize << " implode " << c.implode;
    }
}

Buffers renderVst(const float values[3], const Buffers& input, const std::vector<int>& blocks)
{
    RecordingHost::reset();
    AEffect* effect = VSTPluginMain(RecordingHost::callback);
    Buffers out = constantSignal(kVariant.channels, static_cast<int>(input[0].size()), kUntouched);
    if (!effect)
        return out;
    for (int p = 0; p < 3; ++p)
        effect->setParameter(effect, p, values[p]);
    int done = 0;
    for (int n : blocks) {
        float* in[2] = {};
        float* o[2] = {};
        for (int ch = 0; ch < kVariant.channels; ++ch) {
            in[ch] = const_cast<float*>(input[static_cast<size_t>(ch)].data()) + done;
            o[ch] = out[static_cast<size_t>(ch)].data() + done;
        }
        effect->processReplacing(effect, in, o, n);
        done += n;
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return out;
}

TEST_F(Lv2EntryTest, OddControlValuesMatchTheVstBuild)
{
    const float odd[] = {kNaN, -kNaN, kInf, -kInf, -0.0f, -1.0f, 2.0f, 1e30f, 1e-40f, 0.50000006f};
    const std::vector<int> blocks{1, 700, 4096, 3, 2000};
    const Buffers input = noiseSignal(kVariant.channels, 6800, 3);
    int compared = 0;
    for (int param = 0; param < 3; ++param)
        for (float value : odd) {
            float values[3] = {0.2f, 0.9f, 0.0f};
            values[param] = value;
            const Buffers vst = renderVst(values, input, blocks);
            auto r = rig(input);
            std::copy_n(values, 3, r->controls);
            r->instance().activate();
            for (int n : blocks) {
                r->connectAt(r->position);
                r->run(n);
            }
            EXPECT_EQ(firstDifference(r->out, vst), "") << "parameter " << param << " at " << value;
            compared += vst[0][0] != kUntouched;
        }
    EXPECT_EQ(compared, 30);
}

} // namespace
