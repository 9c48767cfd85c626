// Real input through XTest on the Linux editors, in a host's parent window:
// the values and gestures each one sends back (LV2 write_function and touch,
// VST 2 automate and begin/end edit), against the table the Windows editor
// tests use.
// gtest and the toolkit before any X header: Xlib's macros (None, CursorShape)
// would eat their names.
#include <gtest/gtest.h>
#include "editor/EditorInputTable.h"

#include "EditorRig.h"
#include "Subjects.h"

#include <cmath>
#include <iterator>

namespace {

using namespace input_table;

// Control indices, used alike for the LV2 and the VST 2 editors.
constexpr int32_t kLeap = 0, kPolarize = 1, kImplode = 2;

// Builds the log one whole gesture should leave: begin, one set for each value, end. Two values
// make four edits, which is why the tests wait for the number of values plus 2.
std::vector<Edit> gestureOf(int32_t index, std::vector<float> values)
{
    std::vector<Edit> out{{Edit::begin, index, 0.0f}};
    for (float v : values)
        out.push_back({Edit::set, index, v});
    out.push_back({Edit::end, index, 0.0f});
    return out;
}

// Returns an empty string when both lists match to within 1e-6, so a test compares it with "" and
// a failure prints what differed. It serves the stepped values, where float rounding would upset
// an exact comparison. Lists of different length are reported and still compared up to the shorter
// one's end.
std::string nearDifference(const std::vector<float>& got, const std::vector<float>& want)
{
    std::string out;
    if (got.size() != want.size())
        out = "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) + "; ";
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        if (std::fabs(got[i] - want[i]) > 1e-6)
            out += "value " + std::to_string(i) + " is " + std::to_string(got[i]) + " not " + std::to_string(want[i]) +
                   "; ";
    return out;
}

// Each test, for each subject, opens its own rig in SetUp and drops it in TearDown, so no window
// or value carries over.
class X11EditorInput : public ::testing::TestWithParam<Subject> {
protected:
    void SetUp() override
    {
        // The probe proves the host: it opens and answers a press, nothing more.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterised test's name ends in a slash and the subject's name, so only its
        // beginning is compared.
        const bool forAnyEditor = test.find("OpensAt") == 0 || test.find("APressOnLeap") == 0;
        // The skip returns from SetUp here, before a rig is made, and gtest then leaves out the
        // test body.
        if (!GetParam().flickwise && !forAnyEditor) {
            GTEST_SKIP() << "the table is the Flickwise editor's";
        }
        rig = std::make_unique<EditorRig>(GetParam().make());
        const std::string failed = rig->open();
        ASSERT_EQ(failed, "") << GetParam().name;
        rig->settle();
        log().clear();
    }
    void TearDown() override
    {
        // After a skip there is no rig, but TearDown still runs.
        if (rig) {
            // The complaints are read first: the log goes with the rig.
            EXPECT_EQ(rig->editor().log().complaints(), std::vector<std::string>{});
            rig.reset();
        }
    }
    EditLog& log() { return rig->editor().log(); }
    // Values set from the host side, drawn, and not echoed back as edits.
    void hostSets(int32_t index, float value)
    {
        rig->editor().hostSets(index, value);
        rig->settle();
    }

    std::unique_ptr<EditorRig> rig;
};

TEST_P(X11EditorInput, OpensAt417By403InsideTheParent)
{
    int width = 0, height = 0;
    // SetUp has opened the editor by now, so this size has to be one kept from before: the VST 2
    // host answers from widthBefore and heightBefore.
    if (rig->editor().sizeBeforeOpen(width, height)) {
        EXPECT_EQ(width, kEditorWidth) << "effEditGetRect before effEditOpen";
        EXPECT_EQ(height, kEditorHeight) << "effEditGetRect before effEditOpen";
    }
    // An editor that reports no size of its own is measured at the server instead. The second
    // check below measures the window in either case, so a reported size that differs from the
    // real one fails.
    ASSERT_TRUE(rig->editor().size(width, height) || viewable(rig->x().get(), rig->editor().window(), &width, &height));
    EXPECT_EQ(width, kEditorWidth);
    EXPECT_EQ(height, kEditorHeight);
    ASSERT_TRUE(viewable(rig->x().get(), rig->editor().window(), &width, &height));
    EXPECT_EQ(width, kEditorWidth);
    EXPECT_EQ(height, kEditorHeight);
    // Exactly one child: a wrapper window around the editor, or a second one beside it, would fail
    // here.
    const std::vector<Window> children = rig->parent().children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], rig->editor().window());
    EXPECT_EQ(log().size(), 0u) << "opening edits nothing: " << describe(log().edits());
}

TEST_P(X11EditorInput, APressOnLeapAtRow110SetsPoint8InOneGesture)
{
    rig->click({kLeapX, kPressRow});
    // Three edits for one value: begin, set, end.
    ASSERT_TRUE(rig->waitForEdits(3)) << describe(log().edits());
    rig->settle();
    EXPECT_EQ(log().edits(), gestureOf(kLeap, {kPressValue})) << describe(log().edits());
    EXPECT_EQ(rig->editor().hostValue(kLeap), kPressValue);
}

TEST_P(X11EditorInput, ADragFollowsThePointerOneChangeAtATime)
{
    hostSets(kLeap, 0.3f);
    rig->moveTo({kLeapX, kPressRow});
    rig->input().press(1);
    ASSERT_TRUE(rig->waitForValues(kLeap, 1));
    // Counts the values sent so far; the press itself gave the first.
    size_t expected = 1;
    int32_t previous = kPressRow;
    // Each row's change is awaited before the next move, which ties every value to its row. The
    // first row that changes something waits for 2 values, the next for 3, and the count stops at
    // the length of kDragValues.
    for (int32_t y : kDragRows) {
        rig->moveTo({kLeapX, y});
        // A move to the same row, or past the bottom at 0, changes nothing.
        if (y != previous && expected < std::size(kDragValues)) {
            ASSERT_TRUE(rig->waitForValues(kLeap, ++expected)) << "row " << y << ": " << describe(log().edits());
        }
        previous = y;
    }
    rig->input().release(1);
    // The two more are the gesture's begin and end.
    ASSERT_TRUE(rig->waitForEdits(expected + 2)) << describe(log().edits());
    rig->settle();
    EXPECT_EQ(log().edits(), gestureOf(kLeap, std::vector<float>(std::begin(kDragValues), std::end(kDragValues))))
        << describe(log().edits());
}

TEST_P(X11EditorInput, DraggingPolarizeEndsAtThePointersValue)
{
    rig->moveTo({kPolarizeX, kPolarizeDragFrom});
    rig->input().press(1);
    ASSERT_TRUE(rig->waitForValues(kPolarize, 1));
    size_t seen = 1;
    // Unlike the Leap drag, no row is skipped here: each one has to bring a new value.
    for (int32_t y : kPolarizeDragRows) {
        rig->moveTo({kPolarizeX, y});
        ASSERT_TRUE(rig->waitForValues(kPolarize, ++seen)) << "row " << y;
    }
    rig->input().release(1);
    ASSERT_TRUE(rig->waitForEdits(seen + 2));
    const std::vector<Edit> edits = log().edits();
    EXPECT_EQ(edits.front(), (Edit{Edit::begin, kPolarize, 0.0f}));
    EXPECT_EQ(edits.back(), (Edit{Edit::end, kPolarize, 0.0f}));
    // The last edit is the end, so the last value sent is the one before it.
    EXPECT_EQ(edits[edits.size() - 2], (Edit{Edit::set, kPolarize, kPolarizeDragLast}));
    // Edit 0 is the begin and edit 1 the first value, so pairs of values start at 2, and the bound
    // leaves out the end. With six edits, i runs from 2 to 4.
    for (size_t i = 2; i + 1 < edits.size(); ++i)
        EXPECT_LT(edits[i].value, edits[i - 1].value) << "falling as the pointer goes down";
}

TEST_P(X11EditorInput, ShiftFromThePressIsFine)
{
    hostSets(kLeap, kFineStart);
    rig->moveTo({kLeapX, kPressRow});
    // Shift goes down before the button, so the press is already a fine one, as is the move after
    // it.
    rig->input().keyDown(XTestInput::shift);
    rig->input().press(1);
    ASSERT_TRUE(rig->waitForValues(kLeap, 1)) << describe(log().edits());
    rig->moveTo({kLeapX, kFineMoveRow});
    ASSERT_TRUE(rig->waitForValues(kLeap, 2)) << describe(log().edits());
    rig->input().release(1);
    rig->input().keyUp(XTestInput::shift);
    // Begin, two values and end.
    ASSERT_TRUE(rig->waitForEdits(4));
    EXPECT_EQ(nearDifference(log().values(kLeap), std::vector<float>(std::begin(kFineValues), std::end(kFineValues))),
              "");
    EXPECT_EQ(log().edits().front().kind, Edit::begin);
    EXPECT_EQ(log().edits().back().kind, Edit::end);
}

TEST_P(X11EditorInput, ShiftDuringTheDragFixesTheBaseAndLettingGoJumps)
{
    hostSets(kLeap, kFineLateStart);
    rig->moveTo({kLeapX, kPressRow});
    rig->input().press(1);
    ASSERT_TRUE(rig->waitForValues(kLeap, 1));
    rig->input().keyDown(XTestInput::shift);
    // One value from the press, one for each row, and one from the move after Shift is let go.
    // Three rows would make five values, and seven edits with begin and end.
    size_t seen = 1;
    for (int32_t y : kFineLateRows) {
        rig->moveTo({kLeapX, y});
        ASSERT_TRUE(rig->waitForValues(kLeap, ++seen)) << "row " << y << ": " << describe(log().edits());
    }
    rig->input().keyUp(XTestInput::shift);
    // X reports the modifiers with the pointer's events: one more row down
    // (still 0 there) carries the key's release to the editor.
    rig->moveTo({kLeapX, kFineLateRows[std::size(kFineLateRows) - 1] + 1});
    ASSERT_TRUE(rig->waitForValues(kLeap, ++seen)) << describe(log().edits());
    rig->input().release(1);
    ASSERT_TRUE(rig->waitForEdits(seen + 2));
    EXPECT_EQ(nearDifference(log().values(kLeap),
                             std::vector<float>(std::begin(kFineLateValues), std::end(kFineLateValues))),
              "");
}

TEST_P(X11EditorInput, ControlClickRestoresTheResetValuesWithoutAGesture)
{
    // Both start away from their reset values, so that each click has something to restore.
    hostSets(kLeap, 0.8f);
    hostSets(kPolarize, 0.9f);
    log().clear();
    rig->input().keyDown(XTestInput::control);
    rig->click({kLeapX, kResetRow});
    // A reset is a single set, so one edit is awaited for each click, not the three of a gesture.
    // A begin or end sent around it would fail the comparison with the expected list.
    ASSERT_TRUE(rig->waitForEdits(1)) << describe(log().edits());
    rig->click({kPolarizeX, kResetRow});
    ASSERT_TRUE(rig->waitForEdits(2)) << describe(log().edits());
    rig->input().keyUp(XTestInput::control);
    rig->settle();
    const std::vector<Edit> expected{{Edit::set, kLeap, kLeapReset}, {Edit::set, kPolarize, kPolarizeReset}};
    EXPECT_EQ(log().edits(), expected) << describe(log().edits());
}

TEST_P(X11EditorInput, ImplodeSendsJustOverOneThenZero)
{
    rig->click(kImplodeCentre);
    ASSERT_TRUE(rig->waitForEdits(3)) << describe(log().edits());
    EXPECT_EQ(rig->editor().hostValue(kImplode), kImplodeOn);
    rig->click(kImplodeCentre);
    // The count runs on from the first click: two full gestures of three edits. The second click
    // has to switch off what the first switched on.
    ASSERT_TRUE(rig->waitForEdits(6)) << describe(log().edits());
    std::vector<Edit> expected = gestureOf(kImplode, {kImplodeOn});
    const std::vector<Edit> off = gestureOf(kImplode, {kImplodeOff});
    expected.insert(expected.end(), off.begin(), off.end());
    EXPECT_EQ(log().edits(), expected) << describe(log().edits());
}

TEST_P(X11EditorInput, TheWheelStepsATenthAndWithShiftAHundredth)
{
    hostSets(kLeap, kWheelStart);
    // Wheel events go to the window under the pointer, so it has to be over the fader first.
    rig->moveTo({kLeapX, 150});
    rig->input().wheel(1);
    ASSERT_TRUE(rig->waitForValues(kLeap, 1)) << describe(log().edits());
    rig->input().keyDown(XTestInput::shift);
    rig->input().wheel(-1);
    ASSERT_TRUE(rig->waitForValues(kLeap, 2)) << describe(log().edits());
    rig->input().keyUp(XTestInput::shift);
    for (int i = 0; i < kWheelNotchesToTop; ++i)
        rig->input().wheel(1);
    // The count includes the two values from before the loop.
    ASSERT_TRUE(rig->waitForValues(kLeap, static_cast<size_t>(kWheelChanges))) << describe(log().edits());
    rig->settle();
    const std::vector<float> values = log().values(kLeap);
    // From 0.69 each notch adds 0.1, and from 0.99 the last one stops at 1.0 instead of 1.09. The
    // lengths are compared too, so a value too many fails as well.
    EXPECT_EQ(nearDifference(values, {kWheelUp, kWheelFineDown, 0.69f, 0.79f, 0.89f, 0.99f, 1.0f}), "");
}

TEST_P(X11EditorInput, TheRightButtonAloneDoesNothing)
{
    hostSets(kLeap, 0.3f);
    rig->moveTo({kLeapX, kPressRow});
    rig->input().press(3);
    rig->moveTo({kLeapX, 200});
    rig->input().release(3);
    // Then something that does edit: once it has arrived, the right button's
    // events had arrived before it.
    rig->click(kImplodeCentre);
    ASSERT_TRUE(rig->waitForEdits(3));
    rig->settle();
    // Only Implode's gesture may be in the log: a begin or end from the right button would show up
    // even without a value.
    EXPECT_EQ(log().edits(), gestureOf(kImplode, {kImplodeOn})) << describe(log().edits());
    EXPECT_EQ(rig->editor().hostValue(kLeap), 0.3f);
}

TEST_P(X11EditorInput, AValueFromTheHostShowsAsTheSameValueByHandDoes)
{
    hostSets(kLeap, kPressValue);
    // The picture to match: the fader as drawn for a value that came from the host.
    const Pixels fromHost = rig->shot();
    hostSets(kLeap, 0.0f);
    // Guards the last comparison: an editor that never redrew would otherwise pass it, all its
    // pictures being the same.
    ASSERT_NE(difference(rig->shot(), fromHost), "") << "the host's value changed nothing on screen";
    rig->click({kLeapX, kPressRow});
    ASSERT_TRUE(rig->waitForEdits(3));
    EXPECT_EQ(difference(rig->shot(), fromHost), "");
    EXPECT_EQ(log().edits(), gestureOf(kLeap, {kPressValue})) << "host values are not echoed";
}

// Runs every test once for each subject. The subject's name becomes part of the test's name, so it
// must be unique and, by gtest's rule, hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Editors, X11EditorInput, ::testing::ValuesIn(subjects()),
                         [](const auto& info) { return info.param.name; });

} // namespace
