// FlickwiseEditor in the test program, over an effect that stores its three
// parameters: the layout it builds, what it forwards, and what it ignores.
#include "ToolkitRig.h"
#include "controls/ValueDisplay.h"
#include "controls/VerticalFader.h"
#include "editor/FlickwiseEditor.h"
#include "editor/LinkButton.h"
#include "editor/StateButton.h"
#include "controls/ValueDisplay.h"
#include "controls/VerticalFader.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "module/ModuleInstance.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Stores what it is given and tells its editor, as the plug-in's effect does.
class StoringEffect : public AudioEffect {
public:
    // One program and three parameters; calls to the host end up in the recorder.
    StoringEffect() : AudioEffect(RecordingHost::callback, 1, 3) {}
    void setParameter(VstInt32 index, float value) noexcept override
    {
        // An index out of range is not stored but is still passed to the editor below. The tests
        // rely on this to see that the editor itself ignores it.
        if (index >= 0 && index < 3)
            values[index] = value;
        // Null until an editor has been attached to the effect.
        if (editor)
            static_cast<EditorBase*>(editor)->setParameter(index, value);
    }
    float getParameter(VstInt32 index) noexcept override { return index >= 0 && index < 3 ? values[index] : 0.0f; }
    float values[3] = {0.0f, 0.5f, 0.0f};
};

// Makes the editor's update flag readable and clearable, so a test can tell whether the next call
// sets it.
class ProbeEditor : public FlickwiseEditor {
public:
    using FlickwiseEditor::FlickwiseEditor;
    bool updatePending() const { return updateFlag != 0; }
    void clearUpdate() { updateFlag = 0; }
};

// Creates the editor and a host window but does not open the editor, so that tests can also check
// its closed state. The effect deletes the editor, which is why it is a plain pointer here and
// must not be deleted.
class FlickwiseEditorClass : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordingHost::reset();
        editor = new ProbeEditor(&effect); // the effect owns it from here
        host = std::make_unique<HostWindow>(760, 160, 417, 403);
        ASSERT_TRUE(*host) << host->failure();
    }
    // The window goes before the effect, and so before the editor that the effect owns.
    void TearDown() override { host.reset(); }
    void open()
    {
        ASSERT_TRUE(editor->open(host->get()));
        // Makes Windows paint now instead of when messages are next handled; idle then deals with
        // any update still waiting.
        UpdateWindow(host->get());
        editor->idle();
    }

    StoringEffect effect;
    ProbeEditor* editor = nullptr;
    std::unique_ptr<HostWindow> host;
};

// Lets a float be compared by its exact bits, and a failure prints them.
uint32_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

std::string describeRect(const Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST_F(FlickwiseEditorClass, OpenBuildsTheSixControlsOfTheLayout)
{
    // Stored before opening, because the controls take their starting values from the effect when
    // they are built.
    effect.values[0] = 0.5f;
    open();
    Frame* frame = editor->getFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->getViewCount(), 6);
    // In the order added: the Frame draws them so and offers clicks to the last first.
    const View* order[] = {editor->getLeapFader(),  editor->getPolarizeFader(), editor->getImplodeButton(),
                           editor->getLinkButton(), editor->getLeapDisplay(),   editor->getPolarizeDisplay()};
    const Rect sizes[] = {{67, 66, 112, 255},  {185, 66, 230, 255}, {299, 66, 352, 259},
                          {40, 322, 382, 362}, {35, 287, 145, 305}, {153, 287, 263, 305}};
    const int32_t tags[] = {0, 1, 2, kLinkTag, 0, 0};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(frame->getView(i), order[i]) << i;
        EXPECT_EQ(describeRect(order[i]->getSize()), describeRect(sizes[i])) << i;
        // The cast is unchecked, so all six views must really be controls. The displays have tag 0
        // although one of them belongs to polarize.
        EXPECT_EQ(static_cast<const Control*>(order[i])->getTag(), tags[i]) << i;
    }
    // The bits of 0.09f; those on the next line are 0.5f. These are the values a control-click
    // restores.
    EXPECT_EQ(bitsOf(editor->getLeapFader()->getDefaultValue()), 0x3DB851ECu);
    EXPECT_EQ(bitsOf(editor->getPolarizeFader()->getDefaultValue()), 0x3F000000u);
    EXPECT_STREQ(editor->getLinkButton()->getUrl(), kHomePageUrl);
    EXPECT_EQ(editor->getImplodeButton()->getStateCount(), 2);
    // 66 is the fader's top edge, and half of the 185 rows of travel is 92.5, cut to 92.
    EXPECT_EQ(editor->getLeapFader()->getHandleTop() - 66, 92) << "value 0.5: trunc(92.5) rows below the top";
    EXPECT_EQ(editor->getLeapDisplay()->getFont(), fontArial18);
    EXPECT_EQ(editor->getLeapDisplay()->getAlignment(), alignCentre);
    // 35 and 287 are the left and top edges of the display rectangles listed above.
    EXPECT_EQ(editor->getLeapDisplay()->getBackOffset().x, 35);
    EXPECT_EQ(editor->getPolarizeDisplay()->getBackOffset().y, 287);
}

TEST_F(FlickwiseEditorClass, OnlyTheThreeParametersPostAnUpdateAndOnlyWhileOpen)
{
    effect.setParameter(0, 0.4f);
    EXPECT_FALSE(editor->updatePending()) << "closed: nothing to update";
    open();
    // Opening may leave the flag set; cleared here, it shows only what the calls below do.
    editor->clearUpdate();
    // The index just past the last parameter, a negative one and the link's tag, which belongs to
    // a control but to no parameter.
    for (VstInt32 index : {3, -1, kLinkTag}) {
        effect.setParameter(index, 0.9f);
        EXPECT_FALSE(editor->updatePending()) << index;
    }
    effect.setParameter(2, 1.0f);
    EXPECT_TRUE(editor->updatePending());
    EXPECT_EQ(editor->getImplodeButton()->getState(), 1);
    EXPECT_TRUE(editor->getImplodeButton()->isDirty()) << "stored, drawn at the next idle";
    editor->idle();
    EXPECT_FALSE(editor->getImplodeButton()->isDirty());
    effect.setParameter(2, 0.7f);
    EXPECT_EQ(editor->getImplodeButton()->getState(), 0) << "0.7 is not enough for state 1";
}

TEST_F(FlickwiseEditorClass, OnlyParameterControlsAutomate)
{
    open();
    editor->valueChanged(nullptr, editor->getLinkButton());
    EXPECT_TRUE(RecordingHost::edits().empty()) << "the link changes no parameter";
    // A real fader whose tag matches no parameter. It belongs to no frame, so only its tag can
    // decide what valueChanged does with it.
    VerticalFader stray(Rect{0, 0, 10, 10}, nullptr, 7, 0, 10, nullptr, nullptr, Point{0, 0}, 0);
    for (int32_t tag : {7, -1, 3}) {
        stray.setTag(tag);
        editor->valueChanged(nullptr, &stray);
    }
    EXPECT_TRUE(RecordingHost::edits().empty());
    // Setting the state alone reports nothing; the direct call to valueChanged takes the place of
    // a click. State 1 must reach the host as 1.0001, and the effect must store the same value.
    editor->getImplodeButton()->setState(1);
    editor->valueChanged(nullptr, editor->getImplodeButton());
    const auto calls = RecordingHost::edits();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[0].index, 2);
    EXPECT_EQ(calls[0].opt, 1.0001f);
    EXPECT_EQ(effect.values[2], 1.0001f);
}

TEST_F(FlickwiseEditorClass, CloseReleasesTheControlPicturesAndForgetsTheControls)
{
    open();
    editor->close();
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->getLeapFader(), nullptr);
    // The controls held references to shared pictures while open; a count of 1 shows that theirs
    // were given back on close.
    EXPECT_EQ(editor->getBackgroundPicture()->getRefCount(), 1) << "only the editor holds the background";
    effect.setParameter(0, 0.9f); // nothing to update while closed
    open();
    // 0.9 was set while no fader existed, so it can only have come from the effect's stored value.
    EXPECT_EQ(editor->getLeapFader()->getValue(), 0.9f) << "a new open starts from the stored values";
}

TEST(FlickwiseEditorWithoutPictures, MissingPicturesGiveEmptyRectanglesAndNoCrash)
{
    // Pictures are looked up through this global, which the whole test program shares, so it is
    // put back at the end for later tests.
    HINSTANCE saved = moduleInstance;
    moduleInstance = GetModuleHandleA("kernel32.dll"); // a module with none of our bitmaps
    {
        // The inner block destroys the window, the effect and its editor while the global still
        // names the other module.
        StoringEffect effect;
        auto* editor = new FlickwiseEditor(&effect);
        ERect* r = nullptr;
        editor->getRect(&r);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->right, 0);
        EXPECT_EQ(r->bottom, 0);
        HostWindow host(760, 160, 417, 403);
        ASSERT_TRUE(host) << host.failure();
        EXPECT_TRUE(editor->open(host.get()));
        UpdateWindow(host.get());
        editor->idle();
        // A control's size comes from its picture. Without one, right equals left and bottom
        // equals top, but the position stays at 67, 66.
        EXPECT_EQ(describeRect(editor->getLeapFader()->getSize()), "67,66,67,66");
        EXPECT_EQ(describeRect(editor->getLinkButton()->getSize()), "40,322,40,322");
        // A parameter change and an idle must also work on controls with no area and nothing to
        // draw.
        effect.setParameter(0, 1.0f);
        editor->idle();
        editor->close();
    }
    moduleInstance = saved;
}

} // namespace
