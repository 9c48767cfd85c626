// Every row of the parameter table, set through its LV2 control port (the
// port numbered as the row's index, read at run time from the float the host
// connected), must reach the value the reference model gives the same name
// (for a switch, on or off as LV2 reads it): the same bits out, for every
// probed value.
#include "Lv2Rig.h"
#include "fixtures/ModelParameters.h"

#include <gtest/gtest.h>

namespace {

#if FLICKWISE_MONO
constexpr const Lv2Variant& kVariant = kMonoVariant;
#else
constexpr const Lv2Variant& kVariant = kStereoVariant;
#endif
static_assert(sizeof(Lv2Rig::controls) / sizeof(float) == kNumParams, "the rig connects one float per row");

// Enough frames for a few of the longest leaps (81 samples), in two runs.
constexpr int kFrames = 700;
constexpr int kFirstRun = 333;

TEST(Lv2ParameterPortTest, EveryRowReachesTheModelsValueThroughItsPort)
{
    Lv2Bundle bundle{kVariant.bundle};
    ASSERT_EQ(bundle.error(), "");
    const ReferenceModel::Buffers in = noiseSignal(kVariant.channels, kFrames, 11);
    for (const ParameterInfo& row : kParameters) {
        float ReferenceModel::*model = modelValue(row.symbol);
        ASSERT_NE(model, nullptr) << row.symbol << ": the reference model has no such value";
        for (float value : probeValues(row)) {
            SCOPED_TRACE(std::string(row.symbol) + " = " + std::to_string(value));
            Lv2Rig rig(bundle, kVariant, in);
            ASSERT_TRUE(rig.valid());
            for (const ParameterInfo& other : kParameters)
                rig.controls[other.index] = other.defaultValue;
            rig.controls[row.index] = value;
            ReferenceModel reference;
            // An LV2 switch is on for any value above 0, as hosts show it; the
            // model's fold is on above 0.5, so it is given the switch's ends.
            reference.*model = row.toggle ? (value > 0.0f ? 1.0f : 0.0f) : value;
            ReferenceModel::Buffers expected = rig.out;

            rig.connectAt(0);
            rig.instance().activate();
            rig.run(kFirstRun);
            reference.processReplacing(in, expected, 0, kFirstRun);
            rig.connectAt(kFirstRun);
            rig.run(kFrames - kFirstRun);
            reference.processReplacing(in, expected, kFirstRun, kFrames - kFirstRun);
            EXPECT_EQ(firstDifference(rig.out, expected), "");
        }
    }
}

} // namespace
