// StateButton: the value mapping, its redraw bookkeeping, the images it draws,
// and its tracking, with the mouse played from a script through the canvas.
#include "ToolkitRig.h"
#include "editor/StateButton.h"
#include "fixtures/win/ScriptedMouse.h"
#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kOn = 1.0001f; // the value of the upper state of two
constexpr Rect kButton = art::kImplodeButton;
constexpr Point kInside{325, 160};
constexpr Point kOutside{200, 330};

StateButton* makeButton(ValueListener* listener, int32_t states, Bitmap* picture = nullptr, int32_t layout = 0,
                        int32_t steps = 0, Rect size = kButton, int32_t imageHeight = art::kImplodeImageHeight)
{
    // Tag 2 comes back as the parameter index in the gestures the mouse tests expect.
    return new StateButton(size, listener, 2, states, imageHeight, picture, Point{0, 0}, layout, steps);
}

struct Mapping {
    int32_t states;
    int32_t steps;
    float value;
    int32_t state;
};

// With three states and no steps, 0.5 gives state 1 and 1.0 gives state 2: the range 0 to 1 spans
// the two gaps between the states. Larger values stay at the last state.
const Mapping kValueToState[] = {
    {2, 0, 0.0f, 0},
    {2, 0, 0.5f, 0},
    {2, 0, 0.9999f, 0},
    {2, 0, 1.0f, 1},
    {2, 0, kOn, 1},
    {2, 0, 7.0f, 1},
    {2, 0, std::numeric_limits<float>::infinity(), 1},
    // Below 0 and NaN: state 0, never a negative state.
    {2, 0, -0.5f, 0},
    {2, 0, -3.0f, 0},
    {2, 0, -std::numeric_limits<float>::infinity(), 0},
    {2, 0, std::nanf(""), 0},
    {3, 0, -1.0f, 0},
    {1, 0, 0.0f, 0},
    {1, 0, 1.0f, 0},
    {1, 0, 5.0f, 0},
    {3, 0, 0.5f, 1},
    {3, 0, 1.0f, 2},
    {4, 3, 1.0f, 2}, // fewer value steps than states: the top value reaches state 2 of 4
};

TEST(StateButtonMapping, ValuesGiveStates)
{
    for (const Mapping& m : kValueToState) {
        // No listener, picture or frame is involved, so a failure here can lie only in the mapping
        // itself.
        StateButton button(kButton, nullptr, 2, m.states, 193, nullptr, Point{0, 0}, 0, m.steps);
        button.setValue(m.value);
        EXPECT_EQ(button.getState(), m.state) << m.states << " states, value " << m.value;
    }
}

TEST(StateButtonMapping, StatesGiveValues)
{
    struct Case {
        int32_t states, steps, state;
        float value;
    };
    // Without steps, a state above 0 gives state / (states - 1) plus 0.0001: state 1 of 3 gives
    // 0.5001, state 2 gives 1.0001. The small excess keeps the value from falling just short of
    // its state when it is read back.
    const Case cases[] = {
        {2, 0, 0, 0.0f}, {2, 0, 1, kOn}, {1, 0, 0, 0.0f}, {3, 0, 1, 0.5001f}, {3, 0, 2, kOn}, {4, 3, 3, 1.0f},
    };
    for (const Case& c : cases) {
        StateButton button(kButton, nullptr, 2, c.states, 193, nullptr, Point{0, 0}, 0, c.steps);
        button.setState(c.state);
        EXPECT_EQ(button.getValue(), c.value) << c.states << " states, state " << c.state;
        button.setValue(button.getValue());
        // With steps the way back stops at steps - 1: state 3 of 4 with 3 steps gives 1.0, which
        // reads back as min(3, 2) = 2.
        EXPECT_EQ(button.getState(), c.steps ? std::min(c.state, c.steps - 1) : c.state) << "and back";
    }
    StateButton none(kButton, nullptr, 2, 0, 193, nullptr, Point{0, 0}, 0, 0);
    EXPECT_EQ(none.getStateCount(), 1) << "at least one state";
}

TEST(StateButtonMapping, DirtyFollowsStateAndPressedNotTheControlsValue)
{
    StateButton button(kButton, nullptr, 2, 2, 193, nullptr, Point{0, 0}, 0, 0);
    EXPECT_TRUE(button.isDirty()) << "drawn at the next update";
    // Drawing clears the flag even without a picture, which is why a null canvas will do.
    button.draw(nullptr);
    EXPECT_FALSE(button.isDirty());
    button.setValue(0.5f); // still state 0
    EXPECT_FALSE(button.isDirty());
    button.setValue(1.0f);
    EXPECT_TRUE(button.isDirty());
    // Clearing takes the present state as drawn, so that the pressed flag alone makes the button
    // dirty again below.
    button.setDirty(false);
    button.setPressed(true);
    EXPECT_TRUE(button.isDirty());
    button.setDirty(false);
    EXPECT_FALSE(button.isDirty());
    // Neither state nor pressed flag has changed since the last clearing, so this shows that a
    // redraw can also be forced.
    button.setDirty(true);
    EXPECT_TRUE(button.isDirty());
}

// ---------------------------------------------------------------- images

class StateButtonImages : public ::testing::Test {
protected:
    ToolkitRig rig{760, 160};
};

TEST_F(StateButtonImages, OneColumnStacksEachStateAboveItsPressedImage)
{
    Bitmap* picture = new Bitmap(art::kImplode);
    StateButton* button = makeButton(nullptr, 2, picture);
    picture->release();
    rig.add(button);
    // State 1 pressed is the fourth image of the column: 3 * 193 = 579.
    EXPECT_EQ(button->sourceOf(1, true).y, 579);
    const art::Picture& strip = ToolkitRig::picture(art::kImplode);
    for (int32_t state : {0, 1})
        for (bool pressed : {false, true}) {
            button->setState(state);
            button->setPressed(pressed);
            rig.frame()->redrawNow(button);
            // Two images per state, the normal one first: state 0 starts at rows 0 and 193, state
            // 1 at 386 and 579.
            const int32_t row = (2 * state + (pressed ? 1 : 0)) * 193;
            const art::Picture want = strip.crop(0, row, 53, 193);
            const PixelReader shot = rig.grab(kButton);
            for (int32_t y = 0; y < 193; ++y)
                for (int32_t x = 0; x < 53; ++x)
                    ASSERT_TRUE(shot.at(kButton.left + x, kButton.top + y).sameRgb(want.at(x, y)))
                        << "state " << state << (pressed ? " pressed" : "") << " at " << x << "," << y;
        }
}

TEST_F(StateButtonImages, TwoColumnsPutThePressedImageOneButtonWidthToTheRight)
{
    // The link strip read as two states of 171 x 40, normal left and pressed right.
    const Rect size{20, 20, 191, 60};
    Bitmap* picture = new Bitmap(art::kLink);
    StateButton* button = makeButton(nullptr, 2, picture, 1, 0, size, 40);
    picture->release();
    rig.add(button);
    const art::Picture& strip = ToolkitRig::picture(art::kLink);
    for (int32_t state : {0, 1})
        for (bool pressed : {false, true}) {
            button->setState(state);
            button->setPressed(pressed);
            rig.frame()->redrawNow(button);
            // The column follows the pressed flag and the row follows the state, so state 1
            // pressed is cut out at 171, 40.
            const art::Picture want = strip.crop(pressed ? 171 : 0, state * 40, 171, 40);
            const PixelReader shot = rig.grab(size);
            for (int32_t y = 0; y < 40; ++y)
                for (int32_t x = 0; x < 171; ++x)
                    ASSERT_TRUE(shot.at(size.left + x, size.top + y).sameRgb(want.at(x, y)))
                        << "state " << state << (pressed ? " pressed" : "") << " at " << x << "," << y;
        }
}

// ---------------------------------------------------------------- mouse

class StateButtonMouse : public ::testing::Test {
protected:
    // The fixture keeps its own reference for the whole test and gives it up in TearDown, so add()
    // has nothing to release.
    void SetUp() override { picture = new Bitmap(art::kImplode); }
    void TearDown() override { picture->release(); }

    StateButton* add(int32_t states, int32_t startState = 0)
    {
        StateButton* button = makeButton(&rig.listener, states, picture);
        // The start state is set before the button joins the frame, and settle() follows, so a
        // test begins with that state on screen. The listener hears nothing of it: the lists of
        // told values hold just what the mouse caused.
        button->setState(startState);
        rig.add(button);
        rig.settle();
        return button;
    }
    // Holds the mouse button down for path.size() passes of the tracking loop:
    // path[0] is where the click lands, path[k] where the pointer is when pass k
    // looks (it reads the pointer one pass ahead). Released after the last pass.
    void hold(int virtualKey, const std::vector<Point>& path)
    {
        const int passes = static_cast<int>(path.size());
        mouse.setCursor(rig.toScreen(path[0]));
        mouse.setDown(virtualKey, true);
        const int base = mouse.polls();
        // With four points, polls 1 to 3 move the pointer to path[1] to path[3], polls 2 to 5
        // report passes 0 to 3, and poll 5 also releases. The path is captured by value, and polls
        // count from base because a test may hold more than once.
        mouse.beforePoll = [this, path, passes, base](ScriptedMouse& m, int count) {
            const int poll = count - base;
            // poll 0 picks the step, poll 1 starts tracking, poll 2 + k ends pass k
            if (poll >= 1 && poll < passes)
                m.setCursor(rig.toScreen(path[poll]));
            // Runs ahead of the release below, so the callback for the last pass still finds the
            // button held.
            if (poll >= 2 && duringPass)
                duringPass(poll - 2);
            if (poll == passes + 1)
                m.releaseAll();
        };
        rig.click(path[0], virtualKey == VK_RBUTTON   ? WM_RBUTTONDOWN
                           : virtualKey == VK_MBUTTON ? WM_MBUTTONDOWN
                                                      : WM_LBUTTONDOWN);
        // Later clicks in the same test must not be steered by this path.
        mouse.beforePoll = nullptr;
    }
    // The values the listener received, in order, without their tags.
    std::vector<float> told() const
    {
        std::vector<float> values;
        for (const auto& c : rig.listener.changes)
            values.push_back(c.value);
        return values;
    }
    // Takes the index of an image in the strip, as numbered by Image, and compares the whole
    // button area with it.
    bool shows(int32_t image)
    {
        const art::Picture want = ToolkitRig::picture(art::kImplode).crop(0, image * 193, 53, 193);
        const PixelReader shot = rig.grab(kButton);
        for (int32_t y = 0; y < 193; ++y)
            for (int32_t x = 0; x < 53; ++x)
                if (!shot.at(kButton.left + x, kButton.top + y).sameRgb(want.at(x, y)))
                    return false;
        return true;
    }

    ToolkitRig rig{760, 160};
    ScriptedMouse mouse;
    Bitmap* picture = nullptr;
    std::function<void(int pass)> duringPass;
    using Gestures = std::vector<std::pair<VstInt32, VstInt32>>;
    // One begin and one end for parameter 2, however many values are previewed in between.
    const Gestures oneGesture{{audioMasterBeginEdit, 2}, {audioMasterEndEdit, 2}};
};

// Each number is 2 * state + pressed, the position of the image in the one-column strip; shows()
// multiplies it by 193 to get the row.
enum Image { kOff = 0, kOffPressed = 1, kOnImage = 2, kOnPressed = 3 };

TEST_F(StateButtonMouse, LeftClickOnStateOnePreviewsStateZeroPressedThenShowsItNotPressed)
{
    StateButton* button = add(2, 1);
    bool previewShown = false, previewPressed = false;
    int32_t previewState = -1;
    duringPass = [&](int pass) {
        // Four points make passes 0 to 3. Pass 2 comes after the preview has been set and one poll
        // before the release, so what is seen here belongs to the held button.
        if (pass != 2)
            return;
        previewState = button->getState();
        previewPressed = button->isPressed();
        previewShown = shows(kOffPressed);
    };
    hold(VK_LBUTTON, {kInside, kInside, kInside, kInside});
    EXPECT_EQ(previewState, 0);
    EXPECT_TRUE(previewPressed);
    EXPECT_TRUE(previewShown) << "the listener's redraw shows the preview at once";
    EXPECT_EQ(button->getState(), 0);
    EXPECT_FALSE(button->isPressed());
    // State 1 is the last of two, so the step forward wraps to state 0 and the listener gets 0
    // once. The release adds no second call.
    EXPECT_EQ(told(), std::vector<float>{0.0f});
    EXPECT_EQ(gestures(), oneGesture);
    EXPECT_TRUE(shows(kOffPressed)) << "released inside: the pressed image stays until the next update";
    // The release clears the pressed flag but does not draw; this update brings the normal image
    // to the screen.
    rig.frame()->redrawDirtyViews();
    EXPECT_TRUE(shows(kOff));
}

TEST_F(StateButtonMouse, MovingOutFallsBackAndMovingBackPreviewsAgain)
{
    StateButton* button = add(2);
    std::vector<bool> pressedPerPass;
    duringPass = [&](int pass) {
        if (pass >= 0)
            pressedPerPass.push_back(button->isPressed());
    };
    hold(VK_LBUTTON, {kInside, kOutside, kOutside, kInside, kInside});
    // Three calls for five passes: in gives kOn, out gives 0 and back in gives kOn. The second
    // pass outside and the last one inside change nothing and are not reported.
    EXPECT_EQ(told(), (std::vector<float>{kOn, 0.0f, kOn}));
    EXPECT_EQ(pressedPerPass, (std::vector<bool>{true, false, false, true, true}));
    EXPECT_EQ(button->getState(), 1);
    EXPECT_EQ(gestures(), oneGesture);
    rig.frame()->redrawDirtyViews();
    EXPECT_TRUE(shows(kOnImage));
}

TEST_F(StateButtonMouse, ReleasedOutsideKeepsTheStartStateAndTellsTheListenerTwice)
{
    StateButton* button = add(2);
    hold(VK_LBUTTON, {kInside, kOutside, kOutside});
    EXPECT_EQ(button->getState(), 0);
    EXPECT_FALSE(button->isPressed());
    // The second value takes back the preview, so the listener ends with the state it started
    // from.
    EXPECT_EQ(told(), (std::vector<float>{kOn, 0.0f}));
    EXPECT_EQ(gestures(), oneGesture);
    rig.frame()->redrawDirtyViews();
    EXPECT_TRUE(shows(kOff));
}

TEST_F(StateButtonMouse, RightButtonStepsBackwardsAndWinsOverTheLeft)
{
    StateButton* button = add(3);
    hold(VK_RBUTTON, {kInside, kInside});
    EXPECT_EQ(button->getState(), 2) << "state 0 of three steps back to 2";
    // The first hold ended with releaseAll(), so the left button has to be put down again; hold()
    // then adds the right one. A forward step from state 2 would wrap to 0, a backward step gives
    // 1, which tells the two apart.
    mouse.setDown(VK_LBUTTON, true); // both: right wins
    hold(VK_RBUTTON, {kInside});
    EXPECT_EQ(button->getState(), 1);
    EXPECT_EQ(told(), (std::vector<float>{kOn, 0.5001f}));
}

TEST_F(StateButtonMouse, MiddleButtonAloneOrAButtonThatTakesNoMouseChangesNothing)
{
    StateButton* button = add(2);
    // Set beforehand so that the check below shows the click clearing the flag, not merely leaving
    // it unset.
    button->setPressed(true);
    hold(VK_MBUTTON, {kInside});
    EXPECT_EQ(button->getState(), 0);
    EXPECT_FALSE(button->isPressed());

    button->enableMouse(false);
    button->setPressed(true);
    mouse.setDown(VK_LBUTTON, true);
    // Called directly with a canvas, so the button itself has to refuse the press, whatever the
    // frame would do with it.
    HDC dc = GetDC(rig.window());
    {
        Canvas canvas(rig.frame(), dc, rig.window());
        Point where = kInside;
        button->mouseDown(&canvas, where);
    }
    ReleaseDC(rig.window(), dc);
    EXPECT_EQ(button->getState(), 0);
    EXPECT_FALSE(button->isPressed());
    EXPECT_TRUE(told().empty());
    EXPECT_TRUE(gestures().empty());
}

TEST_F(StateButtonMouse, AClickAlreadyReleasedStepsOnceWithoutAGesture)
{
    StateButton* button = add(2);
    mouse.setCursor(rig.toScreen(kInside));
    mouse.setDown(VK_LBUTTON, true);
    // Poll 0 still sees the button down and picks the step; poll 1 finds it up, so tracking never
    // starts and no gesture is sent. The count is used without a base, as this is the first click
    // of the test.
    mouse.beforePoll = [](ScriptedMouse& m, int poll) {
        if (poll == 1)
            m.releaseAll(); // up before the second read
    };
    rig.click(kInside);
    EXPECT_EQ(button->getState(), 1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(told(), std::vector<float>{kOn});
    EXPECT_TRUE(gestures().empty());
    EXPECT_TRUE(shows(kOnImage));

    // Released before even the first read: nothing at all.
    mouse.beforePoll = [](ScriptedMouse& m, int) { m.releaseAll(); };
    rig.click(kInside);
    EXPECT_EQ(button->getState(), 1);
    // Still the single value from the first click.
    EXPECT_EQ(told().size(), 1u);
}

TEST_F(StateButtonMouse, OneStateShowsThePressedImageWhileHeldAndNeverTellsTheListener)
{
    // With one state a step leads back to state 0, so there is no new value to report, yet the
    // press is tracked and framed by a gesture like any other.
    StateButton* button = add(1);
    bool pressedShown = false;
    duringPass = [&](int pass) {
        if (pass == 2)
            pressedShown = shows(kOffPressed); // drawn by the tracking idle
    };
    hold(VK_LBUTTON, {kInside, kInside, kInside, kInside});
    EXPECT_TRUE(pressedShown);
    EXPECT_EQ(button->getState(), 0);
    EXPECT_TRUE(told().empty());
    EXPECT_EQ(gestures(), oneGesture);
    rig.frame()->redrawDirtyViews();
    EXPECT_TRUE(shows(kOff));
}

} // namespace
