// setParameter from one thread while another processes, as hosts do with
// automation. Run under ThreadSanitizer too (scripts/test-tsan.sh).
#include "EffectFixture.h"

#include "fixtures/ReferenceModel.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace {

// The leap values the automation sets, each with its flip period L + 1.
struct LeapSetting {
    float value;
    int period;
};
constexpr LeapSetting kLeaps[] = {{0.0f, 2}, {0.1f, 4}, {0.5f, 30}, {1.0f, 82}};
// Flip gains 0.5, -0.5, -1 and 0: none can pass for a frame of gain 1.
constexpr float kPolarizeValues[] = {0.25f, 0.75f, 1.0f, 0.5f};
constexpr float kFlipGains[] = {0.5f, -0.5f, -1.0f, 0.0f};
// Off, off at the edge, on just above it, on.
constexpr float kImplodeValues[] = {0.0f, 0.5f, 0.51f, 1.0f};
constexpr int kLongestPeriod = 82;

float shaped(float gain, float input, bool folded)
{
    ReferenceModel model;
    model.implode = folded ? 1.0f : 0.0f;
    return static_cast<float>(model.shape(gain, input));
}

// What one output sample shows. Inputs of magnitude 0.7 to 0.95 keep the eight
// possible results of a flip apart from the two of a frame of gain 1.
struct Sample {
    bool explained = false;
    bool flipped = false;
    bool folded = false;
};

Sample classify(float input, float output)
{
    for (const bool folded : {false, true})
        if (output == shaped(1.0f, input, folded))
            return Sample{true, false, folded};
    for (const float gain : kFlipGains)
        for (const bool folded : {false, true})
            if (output == shaped(gain, input, folded))
                return Sample{true, true, folded};
    return Sample{};
}

// What the whole run showed, frame by frame across every block.
struct Observation {
    int frames = 0;
    int unexplained = 0;
    int channelsDisagree = 0;
    std::vector<int> flips;
    std::set<bool> foldsSeen;

    void add(const std::vector<std::vector<float>>& in, const std::vector<std::vector<float>>& out, int count)
    {
        for (int i = 0; i < count; ++i, ++frames) {
            std::set<bool> flipped;
            for (size_t ch = 0; ch < in.size(); ++ch) {
                const Sample s = classify(in[ch][i], out[ch][i]);
                unexplained += !s.explained;
                if (s.explained) {
                    flipped.insert(s.flipped);
                    foldsSeen.insert(s.folded);
                }
            }
            channelsDisagree += flipped.size() > 1;
            if (flipped.count(true))
                flips.push_back(frames);
        }
    }
};

} // namespace

TEST_F(EffectTest, ParametersChangeSafelyWhileProcessing)
{
    std::atomic<bool> done{false};
    std::atomic<int> changes{0};
    std::thread automation([&] {
        std::mt19937 rng(3);
        while (!done.load()) {
            set(1, kPolarizeValues[rng() % std::size(kPolarizeValues)]);
            set(0, kLeaps[rng() % std::size(kLeaps)].value);
            set(2, kImplodeValues[rng() % std::size(kImplodeValues)]);
            (void)get(rng() % 3);
            changes.fetch_add(1);
        }
    });

    std::mt19937 rng(9);
    constexpr int kMaxBlock = 1500;
    std::vector<std::vector<float>> in(kExpected.channels, std::vector<float>(kMaxBlock)), out = in;
    std::vector<float*> ip, op;
    for (int ch = 0; ch < kExpected.channels; ++ch) {
        ip.push_back(in[ch].data());
        op.push_back(out[ch].data());
    }
    Observation seen;
    // Until the automation has changed the parameters many times over: on a
    // loaded machine its thread may start late.
    for (int block = 0; block < 20000 && (block < 400 || changes.load() < 2000); ++block) {
        for (auto& channel : in)
            for (float& s : channel)
                s = (0.7f + static_cast<float>(rng() % 251) / 1000.0f) * (rng() % 2 ? 1.0f : -1.0f);
        const int frames = 1 + static_cast<int>(rng() % kMaxBlock);
        effect->processReplacing(effect, ip.data(), op.data(), frames);
        seen.add(in, out, frames);
    }
    done = true;
    automation.join();

    EXPECT_EQ(seen.unexplained, 0) << "output samples that no parameter value that was set explains";
    EXPECT_EQ(seen.channelsDisagree, 0) << "frames flipped in one channel only";
    ASSERT_FALSE(seen.flips.empty()) << "the effect never flipped";
    EXPECT_EQ(seen.flips.front(), 0) << "the first frame flips";
    // A leap change waits for the running countdown, so every gap between two
    // flips is the period of one leap that was set.
    std::map<int, int> periods;
    for (size_t k = 1; k < seen.flips.size(); ++k)
        ++periods[seen.flips[k] - seen.flips[k - 1]];
    for (const auto& [gap, count] : periods) {
        bool known = false;
        for (const LeapSetting& leap : kLeaps)
            known = known || leap.period == gap;
        EXPECT_TRUE(known) << count << " gaps of " << gap << " frames between flips";
    }
    // A run may end just before the next flip is due: the last flip then lies a
    // whole period back.
    EXPECT_LE(seen.frames - seen.flips.back(), kLongestPeriod) << "the flips stopped";
    EXPECT_GE(periods.size(), 2u) << "the leap changes were seen";
    EXPECT_EQ(seen.foldsSeen.size(), 2u) << "implode was seen both off and on";
    std::printf("%d frames, %zu flips, %zu periods, %d parameter rounds\n", seen.frames, seen.flips.size(),
                periods.size(), changes.load());
}
