// Every row of the parameter table, set through the VST 2 entry a host uses
// (setParameter on the AEffect record), must reach the value the reference
// model gives the same name: the same bits out, for every probed value.
#include "EffectFixture.h"

#include "fixtures/ModelParameters.h"

#include <cstring>
#include <random>

namespace {

using Buffers = ReferenceModel::Buffers;

Buffers noise(int channels, int frames)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> dist(-1.2f, 1.2f);
    Buffers b(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    for (auto& channel : b)
        for (float& s : channel)
            s = dist(rng);
    return b;
}

std::vector<float*> pointers(Buffers& b, int offset)
{
    std::vector<float*> p;
    for (auto& channel : b)
        p.push_back(channel.data() + offset);
    return p;
}

// Where the two first differ, or empty.
std::string firstDifference(const Buffers& got, const Buffers& expected)
{
    for (size_t ch = 0; ch < expected.size(); ++ch)
        for (size_t i = 0; i < expected[ch].size(); ++i)
            if (std::memcmp(&got[ch][i], &expected[ch][i], sizeof(float)) != 0)
                return "channel " + std::to_string(ch) + " frame " + std::to_string(i) + ": got " +
                       std::to_string(got[ch][i]) + ", expected " + std::to_string(expected[ch][i]);
    return "";
}

// Enough frames for a few of the longest leaps (81 samples), in two blocks.
constexpr int kFrames = 700;
constexpr int kFirstBlock = 333;

class ParameterEntryTest : public EffectTest {};

TEST_F(ParameterEntryTest, EveryRowReachesTheModelsValueThroughSetParameter)
{
    const Buffers in = noise(kExpected.channels, kFrames);
    for (const ParameterInfo& row : kParameters) {
        float ReferenceModel::*model = modelValue(row.symbol);
        ASSERT_NE(model, nullptr) << row.symbol << ": the reference model has no such value";
        for (float value : probeValues(row)) {
            SCOPED_TRACE(std::string(row.symbol) + " = " + std::to_string(value));
            TearDown();
            SetUp();
            set(row.index, value);
            const float back = get(row.index);
            EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << "getParameter gave " << back;

            ReferenceModel reference;
            reference.*model = value;
            Buffers input = in;
            Buffers out(in.size(), std::vector<float>(kFrames, 0.0f));
            Buffers expected = out;
            for (int start : {0, kFirstBlock}) {
                const int frames = start == 0 ? kFirstBlock : kFrames - kFirstBlock;
                auto i = pointers(input, start), o = pointers(out, start);
                effect->processReplacing(effect, i.data(), o.data(), frames);
                reference.processReplacing(in, expected, start, frames);
            }
            EXPECT_EQ(firstDifference(out, expected), "");
        }
    }
}

} // namespace
