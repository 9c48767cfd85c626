// The Frame against the display's one cursor: real clicks through SendInput, the
// cursor position relative to the child window, and the wheel entry.
#include "FrameFixture.h"

#include "gui/Frame.h"
#include "tools/flickhost/window/InputSender.h"

#include <gtest/gtest.h>

#include <memory>

using namespace fwtest;

namespace {

const Rect kEditorSize{0, 0, 417, 403};

// Keeps the host window at (100, 100) and on top, so that no other window takes the clicks meant
// for the Frame.
class FrameInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a window.
        ASSERT_NE(host.get(), nullptr) << "GetLastError " << GetLastError();
        frame = std::make_unique<Frame>(kEditorSize, host.get(), nullptr);
        SetForegroundWindow(host.get());
        paintNow(frame->getWindow());
        pump();
    }
    void TearDown() override
    {
        // The Frame goes while its parent window still exists; the cursor is then parked outside
        // the host.
        frame.reset();
        SetCursorPos(5, 5);
    }

    POINT screenOf(int32_t x, int32_t y) const
    {
        POINT p{x, y};
        ClientToScreen(frame->getWindow(), &p);
        return p;
    }

    FrameHost host{100, 100, true};
    std::unique_ptr<Frame> frame;
};

TEST_F(FrameInputTest, ARealClickReachesTheTopMostMouseEnabledViewAtTheClientPoint)
{
    auto below = new ProbeView(Rect{10, 10, 60, 60});
    auto above = new ProbeView(Rect{40, 40, 90, 90});
    auto disabled = new ProbeView(Rect{0, 0, 200, 200});
    // This view lies on top of both others and covers every click point, so a click gets through
    // to them only if the mouse flag is honoured.
    disabled->enableMouse(false);
    frame->addView(below);
    frame->addView(above);
    frame->addView(disabled);

    using Button = InputSender::Button;
    // (45, 45) lies in both enabled views and goes to the later one. (20, 59) is left of the upper
    // view, which starts at 40. (90, 90) is the upper view's right-bottom corner, which still
    // counts as inside.
    const struct {
        int32_t x, y;
        Button button;
        ProbeView* expected;
    } clicks[] = {
        {45, 45, Button::left, above},
        {20, 59, Button::right, below},
        {90, 90, Button::middle, above},
    };
    InputSender input;
    for (const auto& click : clicks) {
        int32_t before = click.expected->mouseDowns;
        // The sum over all views shows that a click is delivered once and to nobody else.
        int32_t total = below->mouseDowns + above->mouseDowns + disabled->mouseDowns;
        input.moveTo(screenOf(click.x, click.y));
        input.press(click.button);
        input.release(click.button);
        // SendInput only queues the events, so they need time to arrive and be dispatched.
        pumpFor(50);
        EXPECT_EQ(click.expected->mouseDowns, before + 1) << click.x << "," << click.y;
        EXPECT_EQ(below->mouseDowns + above->mouseDowns + disabled->mouseDowns, total + 1);
        EXPECT_EQ(click.expected->lastWhere.x, click.x);
        EXPECT_EQ(click.expected->lastWhere.y, click.y);
    }
    EXPECT_EQ(disabled->mouseDowns, 0);
    EXPECT_EQ(input.failure(), "");
}

TEST_F(FrameInputTest, MousePositionIsRelativeToTheChildWindowAndTheViewUnderItIgnoresTheMouseFlag)
{
    auto lower = new ProbeView(Rect{10, 10, 50, 50});
    auto upper = new ProbeView(Rect{30, 30, 60, 60});
    upper->enableMouse(false); // the view under the mouse does not ask
    frame->addView(lower);
    frame->addView(upper);

    // The edges are inclusive: (29, 50) is on the lower view's last row and one pixel left of the
    // upper view, while (61, 60) is one pixel past the upper view.
    const struct {
        int32_t x, y;
        View* expected;
    } points[] = {{10, 10, lower}, {29, 50, lower},   {30, 30, upper},
                  {60, 60, upper}, {61, 60, nullptr}, {5, 5, nullptr}};
    for (const auto& p : points) {
        POINT screen = screenOf(p.x, p.y);
        SetCursorPos(screen.x, screen.y);
        Point where;
        EXPECT_TRUE(frame->getMousePosition(where));
        EXPECT_EQ(where.x, p.x);
        EXPECT_EQ(where.y, p.y);
        EXPECT_EQ(frame->getViewUnderMouse(), p.expected) << p.x << "," << p.y;
    }
}

TEST_F(FrameInputTest, TheWheelReachesTheViewUnderTheCursorWithItsPositionAndAFreshCanvas)
{
    TestEffect effect;
    TestEditor* editor = effect.testEditor();
    auto view = new ProbeView(Rect{100, 100, 200, 200});
    frame->addView(view);
    // The editor only borrows this Frame. The fixture still owns it, so the pointer is taken back
    // before the effect and its editor go.
    editor->adoptFrame(frame.get());

    POINT screen = screenOf(150, 120);
    SetCursorPos(screen.x, screen.y);
    view->wheelAnswer = true;
    // The wheel entry is called directly with no window message, so the position can only come
    // from the real cursor set above.
    EXPECT_TRUE(editor->onWheel(-2.5f));
    ASSERT_EQ(view->wheels, 1);
    EXPECT_FLOAT_EQ(view->lastDistance, -2.5f);
    EXPECT_EQ(view->lastWhere.x, 150);
    EXPECT_EQ(view->lastWhere.y, 120);
    EXPECT_TRUE(view->lastCanvasHadWindow);
    view->wheelAnswer = false;
    EXPECT_FALSE(editor->onWheel(1.0f)) << "the view's answer comes back";

    screen = screenOf(250, 120);
    SetCursorPos(screen.x, screen.y);
    EXPECT_FALSE(editor->onWheel(1.0f)) << "no view under the cursor";
    // Still the two calls from before; the third found no view to ask.
    EXPECT_EQ(view->wheels, 2);
    editor->adoptFrame(nullptr);
}

} // namespace
