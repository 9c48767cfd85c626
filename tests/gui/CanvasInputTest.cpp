// pollMouseButtons and pollMousePosition end to end: real SendInput under Xvfb,
// read by a canvas over a real child window's device context.
#include "gui/Canvas.h"

#include "fixtures/win/ChildWindow.h"
#include "tools/flickhost/window/HostWindow.h"
#include "tools/flickhost/window/InputSender.h"

#include <gtest/gtest.h>

TEST(CanvasInput, LeftButtonWithControlHeldPollsAs17AtTheCursorsWindowPoint)
{
    HostWindow host(100, 100, 300, 200);
    ASSERT_TRUE(host) << host.failure();
    ChildWindow child(host.get(), Rect{0, 0, 300, 200});
    ASSERT_TRUE(child);
    host.activate();
    InputSender input;
    // Moves reset Wine's modifiers, so the keys go down after the last one.
    input.moveTo(child.toScreen(Point{60, 70}));
    InputSender::settleKeyboard();
    input.pressKey(VK_CONTROL);
    input.press(InputSender::Button::left);
    HostWindow::pump();
    ASSERT_TRUE(GetAsyncKeyState(VK_CONTROL) & 0x8000) << "Wine dropped the Control key";

    HDC dc = GetDC(child.get());
    {
        Canvas canvas(nullptr, dc, child.get());
        EXPECT_EQ(canvas.pollMouseButtons(), 17);
        Point where{};
        canvas.pollMousePosition(where);
        EXPECT_EQ(where.x, 60);
        EXPECT_EQ(where.y, 70);

        // A drag as a view's loop sees it: the state changes while the canvas
        // lives. (Every move resets Wine's modifiers, so Control goes up first.)
        input.releaseKey(VK_CONTROL);
        input.moveTo(child.toScreen(Point{90, 20}));
        EXPECT_EQ(canvas.pollMouseButtons(), buttonLeft);
        canvas.pollMousePosition(where);
        EXPECT_EQ(where.x, 90);
        EXPECT_EQ(where.y, 20);
        input.press(InputSender::Button::right);
        EXPECT_EQ(canvas.pollMouseButtons(), buttonLeft | buttonRight);
        input.releaseAll();
        EXPECT_EQ(canvas.pollMouseButtons(), 0);
    }
    ReleaseDC(child.get(), dc);
    EXPECT_EQ(input.failure(), "");
}
