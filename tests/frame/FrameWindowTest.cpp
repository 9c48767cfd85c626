// The Frame's child window: class, creation, paint, idle redraws, clicks, the
// cursor, and what happens when the host destroys its window first.
#include "FrameFixture.h"

#include "fixtures/RecordingHost.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"
#include "gui/win32/WindowClass.h"
#include "module/ModuleInstance.h"
#include "tools/flickhost/probes/GuiResourceCounter.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace fwtest;

namespace {

const Rect kEditorSize{0, 0, 417, 403};

class FrameWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(host.get(), nullptr) << "GetLastError " << GetLastError(); }

    // A Frame in the host window, painted once so that idle redraws are live.
    std::unique_ptr<Frame> openPainted()
    {
        // The paint runs inside paintNow, before any view is added, so views that a test adds
        // later start with no draws. The Frame's own dirty flag stays set.
        auto frame = std::make_unique<Frame>(kEditorSize, host.get(), nullptr);
        paintNow(frame->getWindow());
        return frame;
    }

    FrameHost host;
};

TEST_F(FrameWindowTest, ClassIsPluginAndTheModuleHandleInLowerCaseHex)
{
    Frame frame(kEditorSize, host.get(), nullptr);
    char expected[40];
    // The width is a minimum: a handle of 0x400000 gives Plugin00400000, and a 64-bit handle may
    // need more than eight digits. The longest name, six letters, sixteen digits and the zero,
    // fits the buffer.
    std::snprintf(expected, sizeof expected, "Plugin%08" PRIxPTR, reinterpret_cast<uintptr_t>(moduleInstance));
    char actual[64] = "";
    GetClassNameA(frame.getWindow(), actual, sizeof actual);
    EXPECT_STREQ(actual, expected);
    EXPECT_STREQ(windowClassName(), expected);
#ifndef _WIN64
    EXPECT_EQ(std::strlen(actual), 14u) << "eight digits on 32-bit Windows";
#endif
    // Starts after the six letters of "Plugin".
    for (const char* digit = actual + 6; *digit; ++digit)
        EXPECT_TRUE((*digit >= '0' && *digit <= '9') || (*digit >= 'a' && *digit <= 'f')) << actual;
}

TEST_F(FrameWindowTest, ChildWindowLiesAtTheOriginOfTheHostSizedToTheFrame)
{
    Rect size{0, 0, 417, 403};
    Frame frame(size, host.get(), nullptr);
    HWND child = frame.getWindow();
    ASSERT_TRUE(IsWindow(child));
    EXPECT_EQ(GetParent(child), host.get());
    EXPECT_EQ(frame.getParentWindow(), host.get());
    // WS_POPUP is in the mask so that its absence is checked as well.
    EXPECT_EQ(GetWindowLongA(child, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | WS_POPUP), WS_CHILD | WS_VISIBLE);
    // WS_EX_NOPARENTNOTIFY may be set or not; no other extended style is allowed.
    EXPECT_EQ(GetWindowLongA(child, GWL_EXSTYLE) & ~WS_EX_NOPARENTNOTIFY, 0);
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(child, GWLP_HINSTANCE)), moduleInstance);
    // The window's user data leads back to the Frame, so it must hold the address of this very
    // object.
    EXPECT_EQ(reinterpret_cast<Frame*>(GetWindowLongPtrA(child, GWLP_USERDATA)), &frame);
    char title[32] = "";
    GetWindowTextA(child, title, sizeof title);
    EXPECT_STREQ(title, "Window");

    RECT client;
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 417);
    EXPECT_EQ(client.bottom, 403);
    RECT screen;
    GetWindowRect(child, &screen);
    // The host's client origin in screen coordinates is where the child's outer top-left corner
    // must lie, whatever the host's borders measure.
    POINT origin{0, 0};
    ClientToScreen(host.get(), &origin);
    EXPECT_EQ(screen.left, origin.x);
    EXPECT_EQ(screen.top, origin.y);
}

TEST_F(FrameWindowTest, TwoFramesRegisterTheClassOnceAndTheSecondToGoUnregistersIt)
{
    // Holds only if no Frame from an earlier test is still alive in this process.
    ASSERT_FALSE(toolkitClassRegistered());
    auto first = std::make_unique<Frame>(kEditorSize, host.get(), nullptr);
    ASSERT_TRUE(toolkitClassRegistered());

    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetClassInfoExA(moduleInstance, windowClassName(), &info));
    EXPECT_EQ(info.style, static_cast<UINT>(CS_GLOBALCLASS)) << "no double clicks";
    EXPECT_EQ(info.lpfnWndProc, &windowProcedure);
    EXPECT_EQ(info.cbClsExtra, 0);
    EXPECT_EQ(info.cbWndExtra, 0);
    EXPECT_EQ(info.hCursor, LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(info.hbrBackground, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(info.hIcon, nullptr);

    auto second = std::make_unique<Frame>(kEditorSize, host.get(), nullptr);
    ASSERT_TRUE(IsWindow(second->getWindow()));
    // The Frame that registered the class goes first, which shows that the registration is shared
    // and does not end with its creator.
    first.reset();
    EXPECT_TRUE(toolkitClassRegistered()) << "the second Frame still holds it";
    EXPECT_TRUE(IsWindow(second->getWindow()));
    second.reset();
    EXPECT_FALSE(toolkitClassRegistered());
}

TEST_F(FrameWindowTest, WithoutParentThereIsNoWindowAndNoRegistration)
{
    // Owned by the Frame once it is added, so the pointer is dead after the inner block.
    auto view = new ProbeView(Rect{0, 0, 50, 50});
    {
        Frame frame(kEditorSize, nullptr, nullptr);
        EXPECT_EQ(frame.getWindow(), nullptr);
        EXPECT_FALSE(toolkitClassRegistered());
        // Every entry that needs a window has to refuse instead of creating one later.
        EXPECT_FALSE(frame.createWindow(nullptr));
        EXPECT_FALSE(frame.setDropEnabled(true));
        EXPECT_FALSE(frame.isDropEnabled());
        ASSERT_TRUE(frame.addView(view));
        // Nothing to draw on: neither the idle nor an immediate redraw touches the screen.
        frame.redrawNow(nullptr);
        frame.redrawDirtyViews();
        EXPECT_EQ(view->draws, 0);
        EXPECT_FALSE(frame.wheelTurned(nullptr, view->lastWhere, 1.0f));
    }
    EXPECT_FALSE(toolkitClassRegistered());
}

TEST_F(FrameWindowTest, PaintWithUpdateRegionRunsTheFullDrawAndKeepsEveryDirtyFlag)
{
    Frame frame(kEditorSize, host.get(), nullptr);
    Bitmap* background = new Bitmap(kBackgroundId);
    ASSERT_EQ(background->getWidth(), kBackgroundWidth);
    frame.setBackground(background);
    // The Frame holds its own reference, so dropping this one leaves the picture alive until the
    // Frame lets go of it.
    background->release();
    auto dirty = new ProbeView(Rect{100, 100, 150, 130}, RGB(250, 10, 10));
    auto clean = new ProbeView(Rect{200, 100, 250, 130}, RGB(10, 10, 250));
    // A clean view next to a dirty one shows that the full draw takes no notice of the flags and
    // does not change them.
    clean->setDirty(false);
    frame.addView(dirty);
    frame.addView(clean);
    ASSERT_TRUE(frame.isAwaitingFirstPaint());

    paintNow(frame.getWindow());
    EXPECT_FALSE(frame.isAwaitingFirstPaint());
    EXPECT_EQ(dirty->draws, 1);
    EXPECT_EQ(clean->draws, 1);
    EXPECT_TRUE(dirty->isDirty());
    EXPECT_FALSE(clean->isDirty());
    EXPECT_TRUE(frame.isDirty()) << "the full draw leaves the Frame's own flag too";

    HWND child = frame.getWindow();
    EXPECT_EQ(pixelAt(child, 0, 0), backgroundPixel(0, 0));
    EXPECT_EQ(pixelAt(child, 59, 39), backgroundPixel(59, 39));
    // One pixel right of the 60 pixel wide picture and left of the first view at 100, so only the
    // erase has touched it.
    EXPECT_EQ(pixelAt(child, 60, 20), GetSysColor(COLOR_BTNFACE)) << "erased with the class brush beyond it";
    EXPECT_EQ(pixelAt(child, 100, 100), RGB(250, 10, 10));
    // The last pixel of the second block: its Rect ends at 250 and 130, but the fill stops one
    // short of both.
    EXPECT_EQ(pixelAt(child, 249, 129), RGB(10, 10, 250));
    EXPECT_EQ(GetUpdateRect(child, nullptr, FALSE), FALSE) << "the paint validated the window";
}

TEST_F(FrameWindowTest, PaintWithoutUpdateRegionIsLeftToDefaultProcessing)
{
    Frame frame(kEditorSize, host.get(), nullptr);
    auto view = new ProbeView(Rect{0, 0, 40, 40});
    frame.addView(view);
    // A new window starts with an update region. Removing it makes the WM_PAINT below one with
    // nothing to paint, which must not count as the first paint either.
    ValidateRect(frame.getWindow(), nullptr);
    EXPECT_EQ(SendMessageA(frame.getWindow(), WM_PAINT, 0, 0), 0);
    EXPECT_EQ(view->draws, 0);
    EXPECT_TRUE(frame.isAwaitingFirstPaint());

    // The same message with a region to paint reaches the Frame.
    InvalidateRect(frame.getWindow(), nullptr, FALSE);
    SendMessageA(frame.getWindow(), WM_PAINT, 0, 0);
    EXPECT_EQ(view->draws, 1);
    EXPECT_FALSE(frame.isAwaitingFirstPaint());
}

// The draw counts of dirty and clean run 0/0 before the paint, 1/1 after it, 2/2 after the first
// idle, 3/2 after the second, and stay there until clean is marked dirty and gets its third draw.
// The first idle clears the Frame's flag but leaves the view's, which is why the dirty view is
// drawn once more on the second.
TEST_F(FrameWindowTest, IdleWaitsForTheFirstPaintThenRedrawsTheWholeFrameOnceThenOnlyDirtyViews)
{
    Frame frame(kEditorSize, host.get(), nullptr);
    auto dirty = new ProbeView(Rect{10, 10, 50, 50});
    auto clean = new ProbeView(Rect{60, 10, 100, 50});
    clean->setDirty(false);
    frame.addView(dirty);
    frame.addView(clean);

    frame.redrawDirtyViews();
    EXPECT_EQ(dirty->draws + clean->draws, 0) << "nothing before the first paint";

    paintNow(frame.getWindow());
    ASSERT_EQ(dirty->draws, 1);
    ASSERT_EQ(clean->draws, 1);

    frame.redrawDirtyViews(); // the new Frame is dirty itself: whole Frame once more
    EXPECT_EQ(dirty->draws, 2);
    EXPECT_EQ(clean->draws, 2);
    EXPECT_FALSE(frame.isDirty());
    EXPECT_TRUE(dirty->isDirty());

    frame.redrawDirtyViews(); // from now on only dirty views
    EXPECT_EQ(dirty->draws, 3);
    EXPECT_EQ(clean->draws, 2);
    EXPECT_FALSE(dirty->isDirty());
    EXPECT_FALSE(frame.hasDirtyView());

    frame.redrawDirtyViews();
    EXPECT_EQ(dirty->draws, 3);

    clean->setDirty(true);
    EXPECT_TRUE(frame.hasDirtyView());
    frame.redrawDirtyViews();
    EXPECT_EQ(clean->draws, 3);
    EXPECT_EQ(dirty->draws, 3);
    // The last pixel that the view fills, read through a separate window DC.
    EXPECT_EQ(pixelAt(frame.getWindow(), 99, 49), clean->colour) << "idle redraws reach the window";
}

TEST_F(FrameWindowTest, RedrawNowDrawsTheListedViewAloneOrElseTheWholeFrame)
{
    auto frame = openPainted();
    auto a = new ProbeView(Rect{0, 0, 10, 10});
    auto b = new ProbeView(Rect{20, 0, 30, 10});
    frame->addView(a);
    frame->addView(b);
    // Never added to the Frame, so it stays owned by the test and can live on the stack.
    ProbeView stranger(Rect{40, 0, 50, 10});

    frame->redrawNow(b);
    EXPECT_EQ(a->draws, 0);
    EXPECT_EQ(b->draws, 1);
    EXPECT_TRUE(b->isDirty()) << "the dirty flag is left to the view's draw";

    // A view that is not in the Frame's list falls back to the full redraw, which leaves out the
    // stranger itself: a goes from 0 to 1 and b from 1 to 2.
    frame->redrawNow(&stranger);
    EXPECT_EQ(stranger.draws, 0);
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 2);

    frame->redrawNow(nullptr);
    EXPECT_EQ(a->draws, 2);
    EXPECT_EQ(b->draws, 3);
}

// One button message at a client point and the view that should get it.
struct ClickCase {
    const char* name;
    UINT message;
    int32_t x, y;
    int32_t expected; // index into the views, -1 for none
};

TEST_F(FrameWindowTest, ButtonDownReachesTheTopMostMouseEnabledViewUnderThePoint)
{
    auto frame = openPainted();
    // 0 and 1 overlap, 1 lies on top; 3 is disabled and lies on top of 2.
    ProbeView* views[] = {
        new ProbeView(Rect{10, 10, 50, 50}),
        new ProbeView(Rect{40, 40, 80, 80}),
        new ProbeView(Rect{100, 10, 140, 50}),
        new ProbeView(Rect{100, 10, 140, 50}),
    };
    views[3]->enableMouse(false);
    // The order of adding is the stacking order: a later view lies on top of an earlier one.
    for (ProbeView* view : views)
        frame->addView(view);

    // All four edges belong to a view. (80, 80) still hits view 1 and (81, 80) misses it, while
    // (9, 10) is one pixel left of view 0.
    const ClickCase cases[] = {
        {"top-left edge", WM_LBUTTONDOWN, 10, 10, 0},
        {"inside the lower one only", WM_LBUTTONDOWN, 30, 30, 0},
        {"overlap goes to the later view", WM_LBUTTONDOWN, 45, 45, 1},
        {"overlap corner", WM_LBUTTONDOWN, 50, 50, 1},
        {"right-bottom edge", WM_LBUTTONDOWN, 80, 80, 1},
        {"just outside", WM_LBUTTONDOWN, 81, 80, -1},
        {"disabled view is skipped", WM_LBUTTONDOWN, 120, 30, 2},
        {"right button alike", WM_RBUTTONDOWN, 140, 50, 2},
        {"middle button alike", WM_MBUTTONDOWN, 9, 10, -1},
        {"middle button on a view", WM_MBUTTONDOWN, 79, 41, 1},
    };
    for (const ClickCase& c : cases) {
        // Only the difference made by each click is compared, so the cases do not depend on each
        // other's counts.
        int32_t before[4];
        for (int i = 0; i < 4; ++i)
            before[i] = views[i]->mouseDowns;
        // SendMessage runs the window procedure before it returns, so no pumping is needed, and
        // the point comes from the message, not from the real cursor.
        EXPECT_EQ(SendMessageA(frame->getWindow(), c.message, 0, MAKELPARAM(c.x, c.y)), 0) << c.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(views[i]->mouseDowns - before[i], i == c.expected ? 1 : 0) << c.name << ", view " << i;
        }
        if (c.expected >= 0) {
            EXPECT_EQ(views[c.expected]->lastWhere.x, c.x) << c.name;
            EXPECT_EQ(views[c.expected]->lastWhere.y, c.y) << c.name;
            EXPECT_TRUE(views[c.expected]->lastCanvasHadWindow) << "a canvas over the window's DC";
        }
    }
    // Nothing else is taken: button-up and moves go to default processing.
    SendMessageA(frame->getWindow(), WM_LBUTTONUP, 0, MAKELPARAM(30, 30));
    // These two are the first two cases, (10, 10) and (30, 30). The button-up at (30, 30) lies on
    // the same view and must not add a third.
    EXPECT_EQ(views[0]->mouseDowns, 2);
}

TEST_F(FrameWindowTest, ClickCoordinatesAreReadAsUnsignedSixteenBitNumbers)
{
    auto frame = openPainted();
    // Larger than any 16-bit coordinate, so the point hits it if read as unsigned. Read as signed,
    // 0xFFFF would be -1 and 0x8000 would be -32768, both outside the view.
    auto wide = new ProbeView(Rect{0, 0, 70000, 70000});
    frame->addView(wide);
    SendMessageA(frame->getWindow(), WM_LBUTTONDOWN, 0, MAKELPARAM(0xFFFF, 0x8000));
    ASSERT_EQ(wide->mouseDowns, 1);
    EXPECT_EQ(wide->lastWhere.x, 65535);
    EXPECT_EQ(wide->lastWhere.y, 32768);
}

TEST_F(FrameWindowTest, ClickInAViewThatRunsAGestureReachesTheHostThroughTheEffect)
{
    TestEffect effect;
    // Clears the record after the effect is built, so that only calls from the opening onwards are
    // counted.
    RecordingHost::reset();
    TestEditor* editor = effect.testEditor();
    // The host window travels as the pointer argument to TestEditor::open. The probe exists only
    // after this call, so it is set up below.
    ASSERT_EQ(effect.dispatch(effEditOpen, 0, 0, host.get()), 1);
    editor->probe->tag = 2;
    // onMouseDown is a plain function pointer, so the lambda can capture nothing and takes the
    // parameter number from the view's tag.
    editor->probe->onMouseDown = [](ProbeView* self, Canvas*) {
        self->getFrame()->beginParameterEdit(self->tag);
        EXPECT_TRUE(self->getFrame()->endParameterEdit(self->tag));
    };
    // (20, 20) lies inside the probe, which covers 10 to 110 both ways.
    SendMessageA(editor->getFrame()->getWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    auto edits = RecordingHost::edits();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].opcode, audioMasterBeginEdit);
    // The view's tag arrives as the parameter index; 2 is the last of the effect's three
    // parameters.
    EXPECT_EQ(edits[0].index, 2);
    EXPECT_EQ(edits[0].effect, effect.getAeffect());
    EXPECT_EQ(edits[1].opcode, audioMasterEndEdit);
    EXPECT_EQ(edits[1].index, 2);
    effect.dispatch(effEditClose);
}

TEST_F(FrameWindowTest, CursorShapesAreTheSystemCursorsAndNormalRestoresTheSavedOne)
{
    Frame frame(kEditorSize, host.get(), nullptr);
    // A known cursor other than the arrow, so that restoring the saved one cannot be confused with
    // simply setting the default.
    HCURSOR original = LoadCursor(nullptr, IDC_IBEAM);
    SetCursor(original);
    const struct {
        CursorShape shape;
        LPCSTR id;
    } shapes[] = {
        {cursorWait, IDC_WAIT},    {cursorResizeLeftRight, IDC_SIZEWE}, {cursorResizeUpDown, IDC_SIZENS},
        {cursorMove, IDC_SIZEALL}, {cursorResizeNeSw, IDC_SIZENESW},    {cursorResizeNwSe, IDC_SIZENWSE},
    };
    // System cursors are shared, so loading one again gives the same handle and handles can be
    // compared. Each round ends with the normal shape, so the next one has to save the original
    // cursor anew.
    for (const auto& s : shapes) {
        frame.setCursorShape(s.shape);
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, s.id)) << "shape " << s.shape;
        // Values outside the known shapes must leave both the current cursor and the saved one
        // alone; the return to normal below checks the latter.
        frame.setCursorShape(static_cast<CursorShape>(7));
        frame.setCursorShape(static_cast<CursorShape>(-1));
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, s.id)) << "unknown shapes change nothing";
        frame.setCursorShape(cursorNormal);
        EXPECT_EQ(GetCursor(), original) << "back to the cursor saved by the first call";
    }
}

TEST_F(FrameWindowTest, HostDestroyingItsWindowFirstStopsIdleRedrawsAndTheLaterCloseStillCleansUp)
{
    TestEffect effect;
    TestEditor* editor = effect.testEditor();
    ASSERT_EQ(effect.dispatch(effEditOpen, 0, 0, host.get()), 1);
    Frame* frame = editor->getFrame();
    ProbeView* probe = editor->probe;
    // Lives in the test because the probe cannot be asked once it is deleted.
    bool probeDestroyed = false;
    probe->destroyed = &probeDestroyed;
    paintNow(frame->getWindow());
    effect.dispatch(effEditIdle);
    ASSERT_GT(probe->draws, 0);

    // Windows destroys child windows with their parent, so the Frame loses its window without
    // having asked for it.
    host.destroy();
    EXPECT_FALSE(frame->isWindowAlive());
    EXPECT_EQ(frame->getWindow(), nullptr) << "no stale handle is kept";
    EXPECT_EQ(frame->getParentWindow(), nullptr);

    int32_t draws = probe->draws;
    // Both flags are set so that only the missing window can explain why nothing is drawn.
    probe->setDirty(true);
    frame->setDirty(true);
    effect.dispatch(effEditIdle);
    frame->redrawDirtyViews();
    frame->redrawNow(nullptr);
    EXPECT_FALSE(editor->onWheel(1.0f));
    EXPECT_EQ(probe->draws, draws);
    EXPECT_TRUE(toolkitClassRegistered()) << "held until the Frame goes";

    // Deletes the Frame and, through it, the probe. Neither local pointer may be used afterwards;
    // the flag and the editor's cleared pointer tell the outcome.
    effect.dispatch(effEditClose);
    EXPECT_TRUE(probeDestroyed);
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_FALSE(toolkitClassRegistered());
}

TEST_F(FrameWindowTest, AThousandFramesWithViewsAndPaintsLeakNoWindowClassOrGdiObject)
{
    // One whole life of a Frame: the local object takes its window, views and picture with it at
    // the end of each pass. The views start at x = 10, 70 and 130, so the click at (20, 20) lands
    // in the first.
    auto cycle = [&] {
        Frame frame(kEditorSize, host.get(), nullptr);
        Bitmap* background = new Bitmap(kBackgroundId);
        frame.setBackground(background);
        background->release();
        for (int32_t i = 0; i < 3; ++i)
            frame.addView(new ProbeView(Rect{10 + 60 * i, 10, 60 + 60 * i, 60}));
        paintNow(frame.getWindow());
        frame.redrawDirtyViews();
        frame.redrawNow(nullptr);
        SendMessageA(frame.getWindow(), WM_LBUTTONDOWN, 0, MAKELPARAM(20, 20));
    };
    // Every GDI object and window DC that this program takes and gives back,
    // through its import table: exact, so one leak on a rare path shows, and
    // blind to what Wine makes for itself meanwhile.
    GuiResourceCounter counter(GetModuleHandleA(nullptr));
    // With nothing watched the counts would stay the same whatever leaked, and the test would pass
    // for no reason.
    ASSERT_GT(counter.watchedFunctions(), 0u);
    // A first pass before the baseline, so that anything allocated once and kept is not taken for
    // a leak.
    cycle();
    pump();
    const GuiResourceCounter::Counts before = counter.now();
    const int32_t windowsBefore = threadWindowCount();
    {
        // Proves that the counter notices a held object, since equal counts at the end mean
        // nothing otherwise. The picture is released before the loop starts.
        Bitmap* picture = new Bitmap(kBackgroundId);
        EXPECT_EQ(counter.now().pluginGdiObjects, before.pluginGdiObjects + 1) << "the count sees a picture";
        picture->release();
    }
    for (int32_t i = 0; i < 1000; ++i)
        cycle();
    pump();
    EXPECT_EQ(counter.now().pluginGdiObjects, before.pluginGdiObjects) << "GDI objects";
    EXPECT_EQ(counter.now().pluginDcs, before.pluginDcs) << "window DCs";
    EXPECT_EQ(threadWindowCount(), windowsBefore);
    // The host outlives every pass, so a child window left behind would still be found here.
    EXPECT_EQ(childWindowCount(host.get()), 0);
    EXPECT_FALSE(toolkitClassRegistered());
}

TEST_F(FrameWindowTest, AThousandPaintsIdlesAndClicksOnOneOpenFrameHoldNoDeviceContext)
{
    // Wine frees a window's cached DCs with the window, so a DC kept by mistake
    // shows only while the window lives.
    Frame frame(kEditorSize, host.get(), nullptr);
    auto view = new ProbeView(Rect{10, 10, 60, 60});
    frame.addView(view);
    auto round = [&] {
        paintNow(frame.getWindow());
        // The idle redraw clears the flag, so without this later rounds would skip the view there.
        view->setDirty(true);
        frame.redrawDirtyViews();
        frame.redrawNow(view);
        SendMessageA(frame.getWindow(), WM_RBUTTONDOWN, 0, MAKELPARAM(20, 20));
    };
    GuiResourceCounter counter(GetModuleHandleA(nullptr));
    round();
    const GuiResourceCounter::Counts before = counter.now();
    {
        // Holds one DC on purpose to check the counter, and gives it back before the rounds begin.
        HDC dc = GetDC(frame.getWindow());
        EXPECT_EQ(counter.now().pluginDcs, before.pluginDcs + 1) << "the count sees a window DC";
        ReleaseDC(frame.getWindow(), dc);
    }
    for (int32_t i = 0; i < 1000; ++i)
        round();
    EXPECT_EQ(counter.now().pluginDcs, before.pluginDcs) << "window DCs";
    EXPECT_EQ(counter.now().pluginGdiObjects, before.pluginGdiObjects) << "GDI objects";
    // Each round draws the view three times, by paint, idle and immediate redraw, so a thousand
    // rounds give at least 3000. This shows that the equal counts come from real drawing.
    EXPECT_GE(view->draws, 3000);
}

} // namespace
