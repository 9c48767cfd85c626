// A run longer than the engine takes at once goes through in pieces that join
// up seamlessly. Real pieces are 2^31 - 1 frames, more than a test can hold, so
// the plug-in class is made here with short ones.
#include "Lv2Rig.h"
#include "formats/lv2/FlickwisePlugin.h"

#include <gtest/gtest.h>

namespace {

TEST(Lv2PiecesTest, PiecesOfALongRunJoinUp)
{
    for (int channels : {1, 2})
        for (uint32_t piece : {1u, 7u, 512u, 1000u}) {
            ReferenceModel::Buffers in = noiseSignal(channels, 4500, 17);
            ReferenceModel::Buffers out = constantSignal(channels, 4501, kUntouched);
            ReferenceModel::Buffers expected = out;
            ReferenceModel model;
            model.leap = 0.2f;
            model.polarize = 0.9f;
            model.implode = 1.0f;
            model.processReplacing(in, expected, 0, 4500);
            float controls[3] = {0.2f, 0.9f, 1.0f};
            FlickwisePlugin plugin(channels, piece);
            for (uint32_t p = 0; p < 3; ++p)
                plugin.connectPort(p, &controls[p]);
            for (int ch = 0; ch < channels; ++ch) {
                plugin.connectPort(3 + static_cast<uint32_t>(ch), in[static_cast<size_t>(ch)].data());
                plugin.connectPort(3 + static_cast<uint32_t>(channels + ch), out[static_cast<size_t>(ch)].data());
            }
            plugin.run(4500);
            EXPECT_EQ(firstDifference(out, expected), "") << channels << " channels, pieces of " << piece;
        }
}

} // namespace
