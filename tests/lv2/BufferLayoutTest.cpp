// Every way a host may connect shared buffers to the audio ports (LV2 lets any
// input share memory with any output), through run, against the reference
// model on separate copies.
#include "Lv2Rig.h"
#include "fixtures/BufferLayouts.h"

#include <gtest/gtest.h>

namespace {

#if FLICKWISE_MONO
constexpr const Lv2Variant& kVariant = kMonoVariant;
#else
constexpr const Lv2Variant& kVariant = kStereoVariant;
#endif

} // namespace

TEST(Lv2BufferLayout, EveryLayoutGivesTheModelsOutput)
{
    // One loaded bundle serves every layout and setting; the assertion below ends the test before
    // a descriptor is asked of a library that did not load.
    const Lv2Bundle bundle(kVariant.bundle);
    ASSERT_EQ(bundle.error(), "");
    // Outputs follow the inputs directly: with the inputs from port 3, the first output is port 5
    // in stereo and port 4 in mono.
    const uint32_t firstOutput = kFirstInputPort + static_cast<uint32_t>(kVariant.channels);
    for (const BufferLayout& layout : bufferLayouts(kVariant.channels))
        for (const LayoutSetting& s : kLayoutSettings) {
            // A fresh instance for each layout and setting starts the flip pattern anew, so no
            // case depends on the one before it.
            Lv2Instance instance(bundle.descriptor(0), 48000.0, bundle.path());
            ASSERT_TRUE(instance.valid());
            // The ports keep pointers to these values, so the array has to live until the last
            // run.
            const float controls[3] = {s.leap, s.polarize, s.implode};
            for (uint32_t port = 0; port < 3; ++port)
                instance.connect(port, &controls[port]);
            instance.activate();
            const std::string difference = checkLayout(layout, kVariant.channels, s, false,
                                                       [&](float** in, float** out, int frames) {
                                                           // Connects whatever pointers the layout hands over
                                                           // before running; where the layout shares memory, an
                                                           // input and an output get overlapping buffers.
                                                           for (uint32_t ch = 0;
                                                                ch < static_cast<uint32_t>(kVariant.channels); ++ch) {
                                                               instance.connect(kFirstInputPort + ch, in[ch]);
                                                               instance.connect(firstOutput + ch, out[ch]);
                                                           }
                                                           instance.run(static_cast<uint32_t>(frames));
                                                       });
            EXPECT_EQ(difference, "") << layout.name << ", leap " << s.leap << " polarize " << s.polarize << " implode "
                                      << s.implode;
            instance.deactivate();
        }
}
