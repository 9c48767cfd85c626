// The entry point with the real editor linked, as in the DLLs, when the heap
// runs out during construction: without memory for the editor the effect runs
// without one, and whatever allocation fails, the host gets null or a working
// effect, and closing it leaves nothing allocated.
#include "FailedMain.h"
#include "FailingHeap.h"
#include "editor/FlickwiseEditor.h"
#include "tests/effect/EffectFixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr VstInt32 kHasEditor = 1;
constexpr int kProgramNameBytes = 32;

VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, void* ptr = nullptr)
{
    return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
}

// Parameters and a block of audio through the record, as a host drives it.
struct Audio {
    std::vector<std::vector<float>> in = std::vector<std::vector<float>>(kExpected.channels,
                                                                         std::vector<float>(64, 1.0f));
    std::vector<std::vector<float>> out = in;
    std::vector<float*> ip, op;
    Audio()
    {
        for (int ch = 0; ch < kExpected.channels; ++ch) {
            ip.push_back(in[ch].data());
            op.push_back(out[ch].data());
        }
    }
    // The first frame of a fresh effect flips: polarize 1 makes it -1.
    bool flipsTheFirstFrame(AEffect* effect)
    {
        effect->setParameter(effect, 1, 1.0f);
        effect->processReplacing(effect, ip.data(), op.data(), 64);
        return effect->getParameter(effect, 1) == 1.0f && out[0][0] == -1.0f && out[0][1] == 1.0f;
    }
};

struct Layout {
    int allocations;
    int programName;
    int editor;
};

Layout fineRun()
{
    const FailedMain fine = runMain(0);
    EXPECT_NE(fine.effect, nullptr);
    if (fine.effect) {
        EXPECT_EQ(fine.effect->flags, kExpected.flags | kHasEditor);
    }
    EXPECT_EQ(closeAndCountLeft(fine.effect), 0);
    return Layout{fine.allocations, allocationOfSize(fine.allocations, kProgramNameBytes),
                  allocationOfSize(fine.allocations, sizeof(FlickwiseEditor))};
}

} // namespace

TEST(FullHeapWithEditor, WithoutMemoryForTheEditorTheEffectRunsWithoutOne)
{
    const Layout layout = fineRun();
    ASSERT_EQ(layout.programName, 2) << "after the effect";
    ASSERT_GT(layout.editor, layout.programName);
    Audio audio;
    const FailedMain run = runMain(layout.editor);
    ASSERT_TRUE(run.failureHappened);
    ASSERT_NE(run.effect, nullptr);
    AEffect* effect = run.effect;
    const VstInt32 flags = effect->flags;
    ERect* rect = nullptr;
    const VstIntPtr rectAnswer = dispatch(effect, effEditGetRect, &rect);
    const VstIntPtr openAnswer = dispatch(effect, effEditOpen);
    const VstIntPtr idleAnswer = dispatch(effect, effEditIdle);
    const bool works = audio.flipsTheFirstFrame(effect);
    effect->setParameter(effect, 7, 0.25f); // would reach an editor, if there were one
    const int left = closeAndCountLeft(effect);

    EXPECT_EQ(flags, kExpected.flags) << "no has-editor flag";
    EXPECT_EQ(rectAnswer, 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(openAnswer, 0);
    EXPECT_EQ(idleAnswer, 0);
    EXPECT_TRUE(works);
    EXPECT_EQ(left, 0) << "blocks left behind";
}

TEST(FullHeapWithEditor, EveryFailedAllocationGivesNullOrAWorkingEffectAndLeavesNothing)
{
    const Layout layout = fineRun();
    ASSERT_GE(layout.allocations, 3);
    std::printf("%d allocations; the program name is number %d, the editor number %d\n", layout.allocations,
                layout.programName, layout.editor);
    for (int n = 1; n <= layout.allocations; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(FailingHeap::sizeOf(n)) + " bytes");
        Audio audio;
        const FailedMain run = runMain(n);
        const bool works = run.effect && audio.flipsTheFirstFrame(run.effect);
        const VstInt32 flags = run.effect ? run.effect->flags : -1;
        const int left = closeAndCountLeft(run.effect);

        EXPECT_TRUE(run.failureHappened);
        EXPECT_EQ(left, 0) << "blocks left behind";
        if (n == 1 || n == layout.programName) {
            EXPECT_EQ(run.effect, nullptr) << "the effect or its program name";
            continue;
        }
        ASSERT_NE(run.effect, nullptr);
        EXPECT_TRUE(works);
        EXPECT_EQ(flags, n == layout.editor ? kExpected.flags : kExpected.flags | kHasEditor);
    }
}
