// The editor requests as a host sends them, through the AEffect record's
// dispatcher, and the gestures the Frame reports back to the host.
#include "FrameFixture.h"

#include "fixtures/RecordingHost.h"
#include "gui/Frame.h"

#include <gtest/gtest.h>

using namespace fwtest;

namespace {

class DispatcherEditorTest : public ::testing::Test {
protected:
    // The recording host keeps its calls in static state, so a test would otherwise count those of
    // the one before.
    void SetUp() override { RecordingHost::reset(); }
};

// Walks one editor through a session: rectangle, open, rectangle again, idle, knob mode, close.
// Each step rests on the one before, so the order matters.
TEST_F(DispatcherEditorTest, EditorRequestsReachTheEditorInAHostsOrder)
{
    FrameHost host;
    TestEffect effect;
    TestEditor* editor = effect.testEditor();

    ERect* rect = nullptr;
    EXPECT_EQ(effect.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_EQ(rect, &editor->rectangle());
    EXPECT_EQ(rect->right - rect->left, 417);
    EXPECT_EQ(rect->bottom - rect->top, 403);

    EXPECT_EQ(effect.dispatch(effEditOpen, 0, 0, host.get()), 1);
    EXPECT_EQ(editor->opens, 1);
    EXPECT_EQ(editor->parentWindow(), host.get());
    ASSERT_NE(editor->getFrame(), nullptr);
    EXPECT_EQ(GetParent(editor->getFrame()->getWindow()), host.get());

    ERect* again = nullptr;
    EXPECT_EQ(effect.dispatch(effEditGetRect, 0, 0, &again), 1);
    EXPECT_EQ(again, rect) << "the same rectangle after open";

    // Gets the first paint out of the way, so that the draw counted after the idle comes from the
    // idle alone.
    paintNow(editor->getFrame()->getWindow());
    int32_t draws = editor->probe->draws;
    EXPECT_EQ(effect.dispatch(effEditIdle), 0);
    EXPECT_EQ(editor->updates, 1) << "open posted an update";
    EXPECT_EQ(editor->probe->draws, draws + 1);

    EXPECT_EQ(effect.dispatch(effSetEditKnobMode, 0, 2), 1);
    EXPECT_EQ(EditorBase::knobMode(), 2);

    // Taken before the close, because afterwards there is no Frame to ask and the handle is needed
    // to show that the window is gone.
    HWND child = editor->getFrame()->getWindow();
    EXPECT_EQ(effect.dispatch(effEditClose), 0);
    EXPECT_EQ(editor->closes, 1);
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(DispatcherEditorTest, KeyRequestsCarryTheKeyAndAnswerOneOnlyForAnEditorAnswerOfOne)
{
    TestEffect effect;
    TestEditor* editor = effect.testEditor();

    EXPECT_EQ(effect.dispatch(effEditKeyDown, 'q', 4, nullptr, 8.0f), 0) << "the base's -1 is not 'used'";
    EXPECT_EQ(effect.dispatch(effEditKeyUp, 'q', 4, nullptr, 8.0f), 0);
    ASSERT_EQ(editor->keysDown.size(), 1u);
    // The request's index arrives as the character, its value as the virtual key and its float as
    // the modifier.
    EXPECT_EQ(editor->keysDown[0].character, 'q');
    EXPECT_EQ(editor->keysDown[0].virt, 4);
    EXPECT_EQ(editor->keysDown[0].modifier, 8);
    ASSERT_EQ(editor->keysUp.size(), 1u);

    // Not a test for non-zero: an editor answer of 2 reaches the host as 0, just like -1.
    const struct {
        VstInt32 editorAnswer;
        VstIntPtr hostSees;
    } answers[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 0}};
    for (const auto& a : answers) {
        editor->keyAnswer = &a.editorAnswer;
        EXPECT_EQ(effect.dispatch(effEditKeyDown, 'x', 0), a.hostSees) << a.editorAnswer;
        EXPECT_EQ(effect.dispatch(effEditKeyUp, 'x', 0), a.hostSees) << a.editorAnswer;
    }
    // The hook points into the table above, which is destroyed before the effect because it was
    // declared later.
    editor->keyAnswer = nullptr;
}

TEST_F(DispatcherEditorTest, WithoutAnEditorEveryEditorRequestGetsZero)
{
    FrameHost host;
    TestEffect effect(false);
    EXPECT_EQ(effect.getAeffect()->flags & effFlagsHasEditor, 0);
    // A made-up address that is never read through. If the request wrote to the out-argument, even
    // a null, the comparison at the end would show it.
    ERect* untouched = reinterpret_cast<ERect*>(0x1234);
    const struct {
        VstInt32 opcode;
        VstIntPtr value;
        void* ptr;
    } requests[] = {
        {effEditGetRect, 0, &untouched}, {effEditOpen, 0, host.get()}, {effEditIdle, 0, nullptr},
        {effEditKeyDown, 4, nullptr},    {effEditKeyUp, 4, nullptr},   {effSetEditKnobMode, 1, nullptr},
        {effEditClose, 0, nullptr},
    };
    // The index is 'a' throughout, which gives the key requests a real key to refuse; the others
    // must answer 0 with it as well.
    for (const auto& r : requests)
        EXPECT_EQ(effect.dispatch(r.opcode, 'a', r.value, r.ptr), 0) << r.opcode;
    EXPECT_EQ(untouched, reinterpret_cast<ERect*>(0x1234));
    EXPECT_EQ(childWindowCount(host.get()), 0);
}

TEST_F(DispatcherEditorTest, EditGesturesReachTheHostWithTheTag)
{
    FrameHost host;
    TestEffect effect;
    ASSERT_EQ(effect.dispatch(effEditOpen, 0, 0, host.get()), 1);
    Frame* frame = effect.testEditor()->getFrame();
    // Drops whatever opening the editor reported, so that the list holds the gestures alone.
    RecordingHost::reset();
    frame->beginParameterEdit(1);
    EXPECT_TRUE(frame->endParameterEdit(1)) << "the host answered 1";
    frame->beginParameterEdit(132);
    frame->endParameterEdit(132);
    auto edits = RecordingHost::edits();
    // Stops here on a wrong count, because the loop indexes two tables of four entries by the same
    // number.
    ASSERT_EQ(edits.size(), 4u);
    const VstInt32 opcodes[] = {audioMasterBeginEdit, audioMasterEndEdit, audioMasterBeginEdit, audioMasterEndEdit};
    const VstInt32 tags[] = {1, 1, 132, 132};
    for (size_t i = 0; i < edits.size(); ++i) {
        EXPECT_EQ(edits[i].opcode, opcodes[i]);
        EXPECT_EQ(edits[i].index, tags[i]);
        EXPECT_EQ(edits[i].value, 0);
        EXPECT_EQ(edits[i].effect, effect.getAeffect());
    }
    effect.dispatch(effEditClose);
}

TEST_F(DispatcherEditorTest, AFrameWithoutEditorOrEffectReportsNoGesture)
{
    FrameHost host;
    Frame lone(Rect{0, 0, 10, 10}, host.get(), nullptr);
    lone.beginParameterEdit(0);
    EXPECT_FALSE(lone.endParameterEdit(0));

    // The second way to have no host: the Frame has an editor, but that editor has no effect. Both
    // Frames must accept the begin quietly, answer false to the end, and leave the host without a
    // single call.
    TestEditor orphan(nullptr);
    Frame withOrphan(Rect{0, 0, 10, 10}, host.get(), &orphan);
    withOrphan.beginParameterEdit(0);
    EXPECT_FALSE(withOrphan.endParameterEdit(0));
    EXPECT_EQ(RecordingHost::calls().size(), 0u);
}

} // namespace
