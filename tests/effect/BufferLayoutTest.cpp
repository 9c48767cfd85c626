// Every way a host may share buffers, through both processing calls of the
// VST 2 effect, against the reference model on separate copies.
#include "EffectFixture.h"

#include "fixtures/BufferLayouts.h"

class BufferLayoutTest : public EffectTest {};

TEST_F(BufferLayoutTest, EveryLayoutGivesTheModelsOutput)
{
    for (const BufferLayout& layout : bufferLayouts(kExpected.channels))
        for (const LayoutSetting& s : kLayoutSettings)
            for (bool accumulate : {false, true}) {
                TearDown();
                SetUp();
                set(0, s.leap);
                set(1, s.polarize);
                set(2, s.implode);
                const std::string difference =
                    checkLayout(layout, kExpected.channels, s, accumulate, [&](float** in, float** out, int frames) {
                        (accumulate ? effect->process : effect->processReplacing)(effect, in, out, frames);
                    });
                EXPECT_EQ(difference, "")
                    << layout.name << ", " << (accumulate ? "process" : "processReplacing") << ", leap " << s.leap
                    << " polarize " << s.polarize << " implode " << s.implode;
            }
}
