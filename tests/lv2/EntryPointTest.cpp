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
        const int n = std::min<int>(kFrames - r->position,
                                    rng() % 8 == 0 ? static_cast<int>(rng() % 2) : static_cast<int>(rng() % 4097));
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
        // A switch, as LV2 hosts read one: on for any value above 0.
        model.implode = seen[2] > 0.0f ? 1.0f : 0.0f;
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
        {0.0f, 0.5f, 0.0f, {0, 1, 0, 1, 0, 1}}, // the defaults: every other frame silenced
        {0.0f, 1.0f, 0.0f, {-1, 1, -1, 1, -1, 1}},
        {0.06f, 1.0f, 0.0f, {-1, 1, 1, -1, 1, 1}}, // leap 2
        {0.1f, 1.0f, 0.0f, {-1, 1, 1, 1, -1, 1}}, // leap 3
        {0.0f, 0.25f, 0.0f, {0.5f, 1, 0.5f, 1, 0.5f, 1}},
        {0.0f, 0.0f, 0.0f, {1, 1, 1, 1, 1, 1}}, // gain +1: the pattern runs unheard
        {0.0f, 1.0f, 1.0f, {0, 0, 0, 0, 0, 0}}, // fold of full scale
        {0.0f, 0.75f, 1.0f, {-0.5f, 0, -0.5f, 0, -0.5f, 0}},
        {0.0f, 1.0f, 0.5f, {0, 0, 0, 0, 0, 0}}, // a switch: on above 0
        {0.0f, 1.0f, 0.3f, {0, 0, 0, 0, 0, 0}},
        {0.0f, 1.0f, 1e-30f, {0, 0, 0, 0, 0, 0}},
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
    r->instance().connect(r->enabledPort() + 1, &stray);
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

// Control values that no host should send mean what the description declares:
// each is held to its range, the switch is on for any value above 0, and a NaN
// counts as the default. So leap 5 and polarize -3 act as 1 and 0.
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(Lv2EntryTest, ControlsBeyondTheirRangesGiveTheirNearestValue)
{
    struct Case {
        float leap, polarize, implode;
        std::vector<float> output;
    };
    const Case cases[] = {
        {kNaN, 1.0f, 0.0f, {-1, 1, -1, 1, -1, 1}}, // leap NaN: the default, 0
        {-1.0f, 1.0f, 0.0f, {-1, 1, -1, 1, -1, 1}}, // below 0: 0
        {kInf, 1.0f, 0.0f, {-1, 1, 1, 1, 1, 1}}, // above 1: 1, 81 frames
        {5.0f, -3.0f, 0.0f, {1, 1, 1, 1, 1, 1}}, // polarize below 0: gain +1
        {0.0f, kNaN, 0.0f, {0, 1, 0, 1, 0, 1}}, // polarize NaN: the default, 0.5
        {0.0f, -kInf, 0.0f, {1, 1, 1, 1, 1, 1}},    {0.0f, 3e38f, 0.0f, {-1, 1, -1, 1, -1, 1}}, // above 1: gain -1
        {0.0f, 1.0f, kNaN, {-1, 1, -1, 1, -1, 1}}, // implode NaN: the default, off
        {0.0f, 1.0f, -1.0f, {-1, 1, -1, 1, -1, 1}}, {0.0f, 1.0f, -0.0f, {-1, 1, -1, 1, -1, 1}},
        {0.0f, 1.0f, kInf, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<float> got = unitResponse(c.leap, c.polarize, c.implode, 6);
        EXPECT_EQ(got, c.output) << "leap " << c.leap << " polarize " << c.polarize << " implode " << c.implode;
    }
    const std::vector<float> leapFive = unitResponse(5.0f, 1.0f, 0.0f, 165);
    for (int i = 0; i < 165; ++i)
        EXPECT_EQ(leapFive[static_cast<size_t>(i)], i % 82 == 0 ? -1.0f : 1.0f) << i;
}

// No finite input becomes infinite or NaN, whatever the controls hold.
TEST_F(Lv2EntryTest, FiniteInputStaysFiniteForAnyControls)
{
    constexpr float top = std::numeric_limits<float>::max();
    const float odd[] = {kNaN, kInf, -kInf, 1e38f, -1e38f, 5.0f, -3.0f, 0.0f, 1.0f};
    Buffers input = constantSignal(kVariant.channels, 64, top);
    for (size_t i = 0; i < 64; i += 2)
        input[0][i] = -top;
    for (float leap : {0.0f, kInf})
        for (float polarize : odd)
            for (float implode : odd) {
                auto r = rig(input);
                r->controls[0] = leap;
                r->controls[1] = polarize;
                r->controls[2] = implode;
                r->connectAt(0);
                r->run(64);
                for (const auto& channel : r->out)
                    for (float sample : channel)
                        ASSERT_TRUE(std::isfinite(sample)) << "polarize " << polarize << " implode " << implode;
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

// An odd LV2 control value sounds as the VST 2 build does with the value that
// it stands for.
TEST_F(Lv2EntryTest, OddControlValuesSoundAsTheValueTheyStandFor)
{
    struct Case {
        int param;
        float lv2, vst;
    };
    const Case cases[] = {
        {0, kNaN, 0.0f},  {0, -kNaN, 0.0f},  {0, kInf, 1.0f},     {0, -kInf, 0.0f}, {0, -0.0f, 0.0f}, {0, -1.0f, 0.0f},
        {0, 2.0f, 1.0f},  {0, 1e30f, 1.0f},  {0, 1e-40f, 1e-40f}, {1, kNaN, 0.5f},  {1, kInf, 1.0f},  {1, -kInf, 0.0f},
        {1, -1.0f, 0.0f}, {1, 2.0f, 1.0f},   {1, 1e30f, 1.0f},    {2, kNaN, 0.0f},  {2, kInf, 1.0f},  {2, -kInf, 0.0f},
        {2, -0.0f, 0.0f}, {2, 1e-40f, 1.0f}, {2, 0.3f, 1.0f},     {2, 0.5f, 1.0f},  {2, 2.0f, 1.0f},  {2, -1.0f, 0.0f},
    };
    const std::vector<int> blocks{1, 700, 4096, 3, 2000};
    const Buffers input = noiseSignal(kVariant.channels, 6800, 3);
    int compared = 0;
    for (const Case& c : cases) {
        float lv2[3] = {0.2f, 0.9f, 0.0f}, vst[3] = {0.2f, 0.9f, 0.0f};
        lv2[c.param] = c.lv2;
        vst[c.param] = c.vst;
        const Buffers expected = renderVst(vst, input, blocks);
        auto r = rig(input);
        std::copy_n(lv2, 3, r->controls);
        r->instance().activate();
        for (int n : blocks) {
            r->connectAt(r->position);
            r->run(n);
        }
        EXPECT_EQ(firstDifference(r->out, expected), "") << "parameter " << c.param << " at " << c.lv2;
        compared += expected[0][0] != kUntouched;
    }
    EXPECT_EQ(compared, static_cast<int>(std::size(cases)));
}

// Switched off, every output is its input to the bit, for any way the host
// shares the buffers; a value of 0 or below is off, as for every LV2 switch.
TEST_F(Lv2EntryTest, SwitchedOffEveryOutputIsItsInput)
{
    const float offValues[] = {0.0f, -0.0f, -1.0f, -kInf};
    Buffers input = noiseSignal(kVariant.channels, 300, 5);
    input[0][7] = kNaN;
    input[0][8] = kInf;
    // Layouts: each output is 0 its own buffer, 1 its own input, 2 the other
    // channel's input, 3 both inputs the one buffer, the outputs apart.
    const int layouts = kVariant.channels == 2 ? 4 : 2;
    for (float off : offValues)
        for (int layout = 0; layout < layouts; ++layout) {
            auto r = rig(input);
            r->controls[0] = 0.1f;
            r->controls[1] = 1.0f;
            r->controls[2] = 1.0f;
            float enabled = off;
            Buffers buffers = input;
            if (layout == 3)
                buffers[1] = buffers[0];
            std::vector<float> spare(300, kUntouched), spare2(300, kUntouched);
            r->connectAt(0);
            r->instance().connect(r->enabledPort(), &enabled);
            std::vector<float*> outs;
            for (int ch = 0; ch < kVariant.channels; ++ch) {
                const auto c = static_cast<size_t>(ch);
                r->instance().connect(kFirstInputPort + static_cast<uint32_t>(ch), buffers[c].data());
                float* out = layout == 1   ? buffers[c].data()
                             : layout == 2 ? buffers[1 - c].data()
                             : ch == 0     ? spare.data()
                                           : spare2.data();
                r->instance().connect(r->firstOutputPort() + static_cast<uint32_t>(ch), out);
                outs.push_back(out);
            }
            r->instance().run(300);
            Buffers got;
            for (float* out : outs)
                got.emplace_back(out, out + 300);
            Buffers want = input;
            if (layout == 3)
                want[1] = want[0];
            EXPECT_EQ(firstDifference(got, want), "") << "off at " << off << ", layout " << layout;
        }
}

// While switched off the flip pattern stands still, as when a host bypasses
// the plug-in by not running it; any value above 0, and a NaN, are on.
TEST_F(Lv2EntryTest, SwitchedOffThePatternWaits)
{
    for (float on : {1.0f, 1e-30f, 0.5f, kNaN, kInf}) {
        auto r = rig(constantSignal(kVariant.channels, 11, 1.0f));
        r->controls[0] = 0.1f; // leap 3: flips at 0, 4, 8 ...
        r->controls[1] = 1.0f;
        float enabled = on;
        r->connectAt(0);
        r->instance().connect(r->enabledPort(), &enabled);
        r->run(2);
        enabled = 0.0f;
        r->connectAt(2);
        r->instance().connect(r->enabledPort(), &enabled);
        r->run(5);
        enabled = on;
        r->connectAt(7);
        r->instance().connect(r->enabledPort(), &enabled);
        r->run(4);
        const std::vector<float> expected{-1, 1, 1, 1, 1, 1, 1, 1, 1, -1, 1};
        EXPECT_EQ(r->out[0], expected) << "on at " << on;
    }
}

} // namespace
