// The real effect with the real editor, as in the DLLs, the editor open in a
// host window: every setParameter reaches the editor, whatever its index, and
// only the three parameters change anything there. The editor is watched
// through a subclass that records what reaches it, made by this program's own
// editor factory.
#include "EffectFixture.h"

#include "controls/ValueDisplay.h"
#include "controls/VerticalFader.h"
#include "editor/FlickwiseEditor.h"
#include "editor/StateButton.h"
#include "editor/EditorFactory.h"
#include "tools/flickhost/window/HostWindow.h"

#include <climits>
#include <new>

namespace {

struct Arrival {
    VstInt32 index;
    float value;
    // True only for a call that raised updateFlag from 0; a call that finds an update already
    // waiting records false.
    bool updatePosted;
};

class WatchedEditor : public FlickwiseEditor {
public:
    using FlickwiseEditor::FlickwiseEditor;
    void setParameter(VstInt32 index, float value) override
    {
        // The flag is read on both sides of the real setParameter, so the record shows what this
        // one call did to it.
        const VstInt32 before = updateFlag.load();
        FlickwiseEditor::setParameter(index, value);
        arrivals.push_back(Arrival{index, value, before == 0 && updateFlag.load() != 0});
    }

    static inline WatchedEditor* made = nullptr;
    static inline std::vector<Arrival> arrivals;
};

} // namespace

// The static made hands the new editor to the fixture, which otherwise sees only the AEffect
// record. With nothrow a failed allocation gives null, which SetUp asserts against.
EditorBase* createEditor(AudioEffect* effect)
{
    WatchedEditor::made = new (std::nothrow) WatchedEditor(effect);
    return WatchedEditor::made;
}

void notifyEditorParameter(EditorBase* editor, VstInt32 index, float value) noexcept
{
    // An effect without an editor has nobody to tell.
    if (editor)
        editor->setParameter(index, value);
}

namespace {

class EditorWiring : public EffectTest {
protected:
    // The statics must be cleared before the base SetUp, because that creates the effect and with
    // it the editor that fills made; clearing later would lose the pointer.
    void SetUp() override
    {
        WatchedEditor::made = nullptr;
        WatchedEditor::arrivals.clear();
        EffectTest::SetUp();
        ASSERT_TRUE(host) << host.failure();
        editor = WatchedEditor::made;
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(effect->flags & effFlagsHasEditor, effFlagsHasEditor);
        ASSERT_EQ(dispatch(effEditOpen, 0, 0, host.get()), 1);
        HostWindow::pump();
        // Without this idle the flag would already be up, and the first set of a test could not
        // show updatePosted.
        dispatch(effEditIdle); // takes the update that the open posted
    }
    void TearDown() override
    {
        // The editor closes while the effect still exists; the base TearDown then ends the effect
        // with effClose.
        dispatch(effEditClose);
        EffectTest::TearDown();
    }

    // Leap fader and display, polarize fader and display, implode button (a
    // two-state button holds 0 or 1.0001).
    std::vector<float> controlValues() const
    {
        return {editor->getLeapFader()->getValue(), editor->getLeapDisplay()->getValue(),
                editor->getPolarizeFader()->getValue(), editor->getPolarizeDisplay()->getValue(),
                editor->getImplodeButton()->getValue()};
    }

    HostWindow host{760, 160, 417, 403};
    WatchedEditor* editor = nullptr;
};

} // namespace

TEST_F(EditorWiring, TheThreeParametersReachTheOpenEditorsControls)
{
    set(0, 0.3f);
    set(1, 0.6f);
    set(2, 1.0f);
    ASSERT_EQ(WatchedEditor::arrivals.size(), 3u);
    // Index 0 comes first and raises the flag; 1 and 2 find it up, so one update serves all three.
    for (VstInt32 index = 0; index < 3; ++index) {
        EXPECT_EQ(WatchedEditor::arrivals[index].index, index);
        EXPECT_TRUE(index == 0 || !WatchedEditor::arrivals[index].updatePosted) << "one update, still waiting";
    }
    EXPECT_TRUE(WatchedEditor::arrivals[0].updatePosted);
    EXPECT_EQ(controlValues(), (std::vector<float>{0.3f, 0.3f, 0.6f, 0.6f, 1.0001f}));
}

TEST_F(EditorWiring, IndicesOutsideTheThreeChangeNothingButStillReachTheEditor)
{
    set(0, 0.3f);
    set(1, 0.6f);
    set(2, 0.2f); // off for the button
    // Needed for the checks below: were the flag still up from set(0), updatePosted would be false
    // whatever the calls did.
    dispatch(effEditIdle); // takes the update
    WatchedEditor::arrivals.clear();
    RecordingHost::reset();
    const struct {
        VstInt32 index;
        float value;
    } cases[] = {{3, 0.9f}, {-1, 0.1f}, {7, 0.25f}, {132, 1.0f}, {INT_MAX, 0.5f}, {INT_MIN, 0.75f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const size_t before = WatchedEditor::arrivals.size();
        set(c.index, c.value);
        ASSERT_EQ(WatchedEditor::arrivals.size(), before + 1) << "the editor is told";
        EXPECT_EQ(WatchedEditor::arrivals.back().index, c.index);
        EXPECT_EQ(WatchedEditor::arrivals.back().value, c.value);
        EXPECT_FALSE(WatchedEditor::arrivals.back().updatePosted);
        EXPECT_EQ(get(0), 0.3f);
        EXPECT_EQ(get(1), 0.6f);
        EXPECT_EQ(get(2), 0.2f);
        // The button shows 0.0 though the parameter holds 0.2, as it has only its two states.
        EXPECT_EQ(controlValues(), (std::vector<float>{0.3f, 0.3f, 0.6f, 0.6f, 0.0f}));
    }
    EXPECT_TRUE(RecordingHost::edits().empty()) << "the host hears nothing of it";
}

TEST_F(EditorWiring, AClosedEditorIsStillToldAndChangesNothing)
{
    dispatch(effEditClose);
    set(0, 0.8f);
    set(7, 0.4f);
    ASSERT_EQ(WatchedEditor::arrivals.size(), 2u);
    EXPECT_EQ(WatchedEditor::arrivals[1].index, 7);
    // The idle in SetUp took the last update, so false here means that the closed editor posted
    // nothing.
    EXPECT_FALSE(WatchedEditor::arrivals[0].updatePosted);
    EXPECT_FALSE(WatchedEditor::arrivals[1].updatePosted);
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, host.get()), 1);
    EXPECT_EQ(editor->getLeapFader()->getValue(), 0.8f) << "the next open shows the stored value";
}
