// pollMouseButtons and pollMousePosition through the mouse seam: exact state
// tables, the order of the reads, and positions relative to a real window.
#include "gui/Canvas.h"
#include "gui/OffscreenCanvas.h"

#include "fixtures/win/ChildWindow.h"
#include "fixtures/win/ScriptedMouse.h"
#include "tools/flickhost/window/HostWindow.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

// Drives a canvas from scripted key states and cursor positions and compares what the two poll
// calls give back. A ScriptedMouse replaces the readers for as long as it lives, so a test sets up
// the script, polls, then checks the result or the log of reads. Button tests need neither a
// device context nor a window. The test with a real window relies on the origin that the canvas
// keeps from its construction.
TEST(CanvasMouse, PollMouseButtonsSetsOneBitPerKeyThatIsDownNow)
{
    // Left and control together are written as 17, the bits 1 and 16, and six keys as 63, so the
    // table pins the numeric values and not just the names.
    const struct {
        const char* name;
        std::initializer_list<int> down;
        int32_t expected;
    } cases[] = {
        {"nothing", {}, 0},
        {"left", {VK_LBUTTON}, buttonLeft},
        {"middle", {VK_MBUTTON}, buttonMiddle},
        {"right", {VK_RBUTTON}, buttonRight},
        {"shift", {VK_SHIFT}, keyShift},
        {"control", {VK_CONTROL}, keyControl},
        {"alt", {VK_MENU}, keyAlt},
        {"left and control", {VK_LBUTTON, VK_CONTROL}, 17},
        {"left and right", {VK_LBUTTON, VK_RBUTTON}, buttonLeft | buttonRight},
        {"everything", {VK_LBUTTON, VK_MBUTTON, VK_RBUTTON, VK_SHIFT, VK_CONTROL, VK_MENU}, 63},
        // Only the generic keys count, not their left and right variants.
        {"left shift key alone", {VK_LSHIFT, VK_RCONTROL, VK_LMENU}, 0},
    };
    ScriptedMouse mouse;
    Canvas canvas(nullptr, nullptr, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mouse.releaseAll();
        for (int key : c.down)
            mouse.setDown(key, true);
        EXPECT_EQ(canvas.pollMouseButtons(), c.expected);
    }
}

TEST(CanvasMouse, OnlyTheHighBitMeansDown)
{
    ScriptedMouse mouse;
    Canvas canvas(nullptr, nullptr, nullptr);
    // Pressed since the last call but up now.
    mouse.setRaw(VK_LBUTTON, 0x0001);
    // 0x7FFF has every bit set except the high one, so a plain test for non-zero would report
    // Control as down.
    mouse.setRaw(VK_CONTROL, 0x7FFF);
    EXPECT_EQ(canvas.pollMouseButtons(), 0);
    mouse.setRaw(VK_LBUTTON, static_cast<SHORT>(0x8001));
    mouse.setRaw(VK_CONTROL, static_cast<SHORT>(0xFFFF));
    EXPECT_EQ(canvas.pollMouseButtons(), 17);
}

TEST(CanvasMouse, EachPollReadsTheSixKeysInOrderAtTheMomentOfAsking)
{
    ScriptedMouse mouse;
    Canvas canvas(nullptr, nullptr, nullptr);
    // A drag loop sees the button go up on its third poll.
    mouse.setDown(VK_LBUTTON, true);
    // The hook counts polls from 0: the button is down for polls 0 and 1 and up for poll 2, which
    // makes two passes and three polls.
    mouse.beforePoll = [](ScriptedMouse& m, int poll) { m.setDown(VK_LBUTTON, poll < 2); };
    int passes = 0;
    while (canvas.pollMouseButtons() & buttonLeft)
        ++passes;
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(mouse.polls(), 3);
    const std::vector<int> one = {VK_LBUTTON, VK_MBUTTON, VK_RBUTTON, VK_SHIFT, VK_CONTROL, VK_MENU};
    // Three polls must log 3 * 6 = 18 reads; a poll that stopped at the first key found down would
    // shorten the list.
    std::vector<int> three;
    for (int i = 0; i < 3; ++i)
        three.insert(three.end(), one.begin(), one.end());
    EXPECT_EQ(mouse.keysRead(), three);
}

TEST(CanvasMouse, PositionIsRelativeToTheWindowAsItWasWhenTheCanvasWasMade)
{
    HostWindow host(100, 100, 300, 200);
    ASSERT_TRUE(host) << host.failure();
    ChildWindow child(host.get(), Rect{0, 0, 300, 200});
    ASSERT_TRUE(child);
    RECT screen{};
    GetWindowRect(child.get(), &screen);
    ScriptedMouse mouse;
    mouse.setCursor(POINT{screen.left + 37, screen.top + 52});
    HDC dc = GetDC(child.get());
    {
        Canvas canvas(nullptr, dc, child.get());
        Point where{};
        canvas.pollMousePosition(where);
        EXPECT_EQ(where.x, 37);
        EXPECT_EQ(where.y, 52);
        // Left of and above the window give negative coordinates.
        mouse.setCursor(POINT{screen.left - 5, screen.top - 9});
        canvas.pollMousePosition(where);
        EXPECT_EQ(where.x, -5);
        EXPECT_EQ(where.y, -9);
        // The origin was taken once: moving the window changes nothing for this canvas.
        SetWindowPos(host.get(), nullptr, 160, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        HostWindow::pump();
        // This is the first screen point again, worked out from the rectangle read before the
        // move. A canvas that looked its origin up anew would no longer give 37 and 52.
        mouse.setCursor(POINT{screen.left + 37, screen.top + 52});
        canvas.pollMousePosition(where);
        EXPECT_EQ(where.x, 37);
        EXPECT_EQ(where.y, 52);
    }
    // The canvas must be destroyed before this call, because its destructor selects the former
    // objects back into the context.
    ReleaseDC(child.get(), dc);
}

TEST(CanvasMouse, WithoutAWindowPositionsAreScreenCoordinates)
{
    ScriptedMouse mouse;
    mouse.setCursor(POINT{412, 277});
    Canvas plain(nullptr, nullptr, nullptr);
    OffscreenCanvas offscreen(nullptr, 10, 10, colourBlack);
    // The cast gives both elements the type Canvas*; without it the list has no single type to
    // deduce.
    for (Canvas* canvas : {&plain, static_cast<Canvas*>(&offscreen)}) {
        Point where{};
        canvas->pollMousePosition(where);
        EXPECT_EQ(where.x, 412);
        EXPECT_EQ(where.y, 277);
    }
}

TEST(CanvasMouse, AFailedCursorReadLeavesThePointAsItWas)
{
    ScriptedMouse mouse;
    mouse.setCursorReadable(false);
    Canvas canvas(nullptr, nullptr, nullptr);
    // Non-zero starting values tell an untouched point from one that was cleared.
    Point where{-7, 8};
    canvas.pollMousePosition(where);
    EXPECT_EQ(where.x, -7);
    EXPECT_EQ(where.y, 8);
    EXPECT_EQ(mouse.cursorReads(), 1);
}

TEST(CanvasMouse, TheSystemReadersComeBackWhenTheScriptEnds)
{
    {
        ScriptedMouse mouse;
        mouse.setCursor(POINT{-12345, -6789});
    }
    Canvas canvas(nullptr, nullptr, nullptr);
    Point where{};
    canvas.pollMousePosition(where);
    POINT real{};
    GetCursorPos(&real);
    EXPECT_EQ(where.x, real.x);
    EXPECT_EQ(where.y, real.y);
}
