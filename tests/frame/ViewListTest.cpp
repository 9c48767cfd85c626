// The view list, reference counts, and drops routed through the list. A Frame
// without a window is enough for these.
#include "FrameFixture.h"

#include "gui/Bitmap.h"
#include "gui/Frame.h"

#include <gtest/gtest.h>

#include <vector>

using namespace fwtest;

namespace {

const Rect kSize{0, 0, 417, 403};

// Reads the list through the public index calls, bottom view first, so one comparison checks count
// and order together. The pointers carry no reference of their own, so a snapshot must not be used
// after its views are released.
std::vector<View*> listOf(const Frame& frame)
{
    std::vector<View*> list;
    for (int32_t i = 0; i < frame.getViewCount(); ++i)
        list.push_back(frame.getView(i));
    return list;
}

TEST(ViewTest, CountsReferencesAndIsDestroyedAtZeroOnly)
{
    bool destroyed = false;
    // Made on the heap because release itself destroys the view. The flag set on the next line
    // lives outside it and can still be read afterwards. The count runs 1, 2, 1, 0, and only the
    // last step may set the flag.
    auto view = new ProbeView(Rect{1, 2, 3, 4});
    view->destroyed = &destroyed;
    EXPECT_EQ(view->getRefCount(), 1);
    view->retain();
    view->release();
    EXPECT_FALSE(destroyed);
    view->release();
    EXPECT_TRUE(destroyed);

    // This one is on the stack, so a release that destroyed it here would be fatal to the test.
    ProbeView survivor(Rect{});
    survivor.setRefCountForTest(0);
    survivor.release(); // a count of 0 or less is left alone
    EXPECT_EQ(survivor.getRefCount(), 0);
    survivor.setRefCountForTest(1); // destroyed by scope, not by release
}

// Records setDirty calls, as a control that keeps its own dirty state does.
class DirtyRecorder : public View {
public:
    using View::View;
    // Notes the value first, then forwards it, so isDirty still changes as it does in a plain
    // View.
    void setDirty(bool value) override
    {
        calls.push_back(value);
        View::setDirty(value);
    }
    std::vector<bool> calls;
};

TEST(ViewTest, StartsDirtyEnabledOpaqueAndSetSizeMarksDirtyThroughTheVirtualOperation)
{
    DirtyRecorder view(Rect{5, 6, 7, 8});
    EXPECT_TRUE(view.isDirty());
    EXPECT_TRUE(view.isMouseEnabled());
    EXPECT_FALSE(view.isTransparent());
    EXPECT_EQ(view.getFrame(), nullptr);
    Rect area;
    // The caller supplies the rectangle; getMouseArea fills it and returns a reference to that
    // same object.
    EXPECT_EQ(&view.getMouseArea(area), &area);
    EXPECT_EQ(area.left, 5);
    EXPECT_EQ(area.bottom, 8);

    view.setDirty(false);
    Rect moved{10, 20, 30, 40};
    view.setSize(moved);
    EXPECT_EQ(view.getSize().right, 30);
    // The false is the test's own call above, the true comes from setSize. Were setSize to write
    // the dirty field directly, the view would be dirty but the true would be missing here.
    EXPECT_EQ(view.calls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(view.isDirty());
    view.getMouseArea(area);
    EXPECT_EQ(area.left, 5) << "the mouse area is a separate rectangle";
}

TEST(ViewTest, RedrawIfDirtyDrawsOnlyADirtyViewAndCleansIt)
{
    ProbeView view(Rect{});
    view.redrawIfDirty(nullptr);
    // The first call finds a new view, which starts dirty, and cleans it. This second call must
    // therefore draw nothing, leaving the count at 1.
    view.redrawIfDirty(nullptr);
    EXPECT_EQ(view.draws, 1);
    EXPECT_FALSE(view.isDirty());
}

TEST(ViewListTest, AddViewAttachesInOrderAndTakesOverTheMakersReference)
{
    Frame frame(kSize, nullptr, nullptr);
    std::vector<View*> made;
    for (int32_t i = 0; i < 25; ++i) { // grows past two steps of ten
        auto view = new ProbeView(Rect{i, i, i + 1, i + 1});
        ASSERT_TRUE(frame.addView(view));
        EXPECT_EQ(view->frameField(), &frame);
        EXPECT_EQ(view->lastAttachedTo, &frame);
        EXPECT_EQ(view->attachments, 1);
        // The count stays 1 because the list adopts the maker's reference instead of adding one.
        // That is why the test never releases these views: the Frame does so when it goes.
        EXPECT_EQ(view->getRefCount(), 1);
        made.push_back(view);
    }
    EXPECT_EQ(listOf(frame), made);
    EXPECT_TRUE(frame.containsView(made[24]));
    // A stack object may be asked about but must not be added, since the Frame would later release
    // it.
    ProbeView stranger(Rect{});
    EXPECT_FALSE(frame.containsView(&stranger));
}

TEST(ViewListTest, AViewIsListedOnceAndANullViewNotAtAll)
{
    Frame frame(kSize, nullptr, nullptr);
    auto view = new ProbeView(Rect{});
    ASSERT_TRUE(frame.addView(view));
    // Listing it twice would release the one reference twice on destruction.
    EXPECT_FALSE(frame.addView(view));
    EXPECT_FALSE(frame.addView(nullptr));
    EXPECT_EQ(frame.getViewCount(), 1);
    // The refused second call must not send another attached notice either.
    EXPECT_EQ(view->attachments, 1);
}

TEST(ViewListTest, RemoveViewKeepsTheOthersInOrderAndReleasesOnlyWhenAsked)
{
    Frame frame(kSize, nullptr, nullptr);
    auto a = new ProbeView(Rect{});
    auto b = new ProbeView(Rect{});
    auto c = new ProbeView(Rect{});
    bool bDestroyed = false;
    b->destroyed = &bDestroyed;
    frame.addView(a);
    frame.addView(b);
    frame.addView(c);

    // Asked to release, yet not listed: a removal that released before finding the view would take
    // this count from 1 to 0.
    ProbeView stranger(Rect{});
    EXPECT_TRUE(frame.removeView(&stranger, true)) << "always true";
    EXPECT_EQ(listOf(frame), (std::vector<View*>{a, b, c}));
    EXPECT_EQ(stranger.removals, 0);
    EXPECT_EQ(stranger.getRefCount(), 1);

    // With this extra reference the count is 2. Removal with false hands the list's reference back
    // to the test, so the count stays 2 and two releases are owed at the end.
    a->retain();
    EXPECT_TRUE(frame.removeView(a, false));
    EXPECT_EQ(listOf(frame), (std::vector<View*>{b, c}));
    EXPECT_EQ(a->removals, 1);
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(a->frameField(), &frame) << "the frame field is not cleared";

    // b has only the reference the list took over, so removing it with true destroys it. Only the
    // outside flag may be looked at from here on.
    EXPECT_TRUE(frame.removeView(b, true));
    EXPECT_TRUE(bDestroyed);
    EXPECT_EQ(listOf(frame), (std::vector<View*>{c}));

    a->release();
    a->release();
}

TEST(ViewListTest, RemoveAllViewsEmptiesTheListAndReleasesOnlyWhenAsked)
{
    Frame frame(kSize, nullptr, nullptr);
    auto kept = new ProbeView(Rect{});
    frame.addView(kept);
    EXPECT_TRUE(frame.removeAllViews(false));
    EXPECT_EQ(frame.getViewCount(), 0);
    EXPECT_EQ(kept->removals, 1);
    // The list's reference has passed back to the test, so the same view can be added again below
    // without a retain.
    EXPECT_EQ(kept->getRefCount(), 1);

    bool destroyed = false;
    kept->destroyed = &destroyed;
    frame.addView(kept);
    frame.addView(new ProbeView(Rect{}));
    EXPECT_TRUE(frame.removeAllViews(true));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(frame.getViewCount(), 0);
    EXPECT_TRUE(frame.removeAllViews(true)) << "an empty list is fine";
    EXPECT_TRUE(frame.addView(new ProbeView(Rect{}))) << "and the list grows again";
}

TEST(ViewListTest, FrameDestructorReleasesEachViewAndTheBackgroundOnce)
{
    auto view = new ProbeView(Rect{});
    view->retain(); // ours, to watch the Frame's release
    auto background = new Bitmap(kBackgroundId);
    background->retain();
    {
        Frame frame(kSize, nullptr, nullptr);
        frame.addView(view);
        frame.setBackground(background);
        // One from the maker, one from the retain above and one from setBackground. Unlike
        // addView, setBackground adds its own reference and leaves the maker's with the caller.
        EXPECT_EQ(background->getRefCount(), 3);
    }
    // The destructor also sends the removed notice, not just the release.
    EXPECT_EQ(view->removals, 1);
    EXPECT_EQ(view->getRefCount(), 1);
    EXPECT_EQ(background->getRefCount(), 2);
    view->release();
    background->release();
    background->release();
}

TEST(ViewListTest, SetBackgroundRetainsTheNewOneReleasesTheOldAndSurvivesTheSameOneTwice)
{
    Frame frame(kSize, nullptr, nullptr);
    auto first = new Bitmap(kBackgroundId);
    auto second = new Bitmap(kBackgroundId);
    frame.setBackground(first);
    first->release(); // the Frame now holds the only reference
    // The bitmap stands at 1 here. Releasing the old one before retaining the new one would free
    // the very bitmap being set.
    frame.setBackground(first);
    ASSERT_EQ(frame.getBackground(), first);
    EXPECT_EQ(first->getRefCount(), 1) << "still alive, still one reference";

    // Keeps first readable after it is replaced: the count goes to 2 here and back to 1 when the
    // Frame lets go.
    first->retain();
    frame.setBackground(second);
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(second->getRefCount(), 2);
    frame.setBackground(nullptr);
    EXPECT_EQ(frame.getBackground(), nullptr);
    EXPECT_EQ(second->getRefCount(), 1);
    first->release();
    second->release();
}

TEST(ViewListTest, HasDirtyViewSeesTheFrameAndEveryView)
{
    Frame frame(kSize, nullptr, nullptr);
    auto view = new ProbeView(Rect{});
    frame.addView(view);
    // The view is cleaned first so that the Frame's own state is the only thing left to report.
    view->setDirty(false);
    EXPECT_TRUE(frame.hasDirtyView()) << "a new Frame is dirty";
    frame.setDirty(false);
    EXPECT_FALSE(frame.hasDirtyView());
    view->setDirty(true);
    EXPECT_TRUE(frame.hasDirtyView());
}

// One drop and its expected path. The arrays are indexed by list position, and offeredTo counts
// how often each view was asked, whether or not it accepted.
struct DropRoute {
    const char* name;
    Point where;
    bool accepts[3];
    int32_t offeredTo[3];
    bool result;
};

// In the second route view 2 is asked and refuses, view 1 is skipped although it would accept, and
// view 0 takes the drop, which gives {1, 0, 1} and true.
TEST(ViewListTest, DropsGoTopDownAndARefusalPassesToTheViewsBelow)
{
    // 0 at the bottom, 2 on top, all over one area; 1 is not mouse enabled.
    const DropRoute routes[] = {
        {"top takes it", {20, 20}, {true, true, true}, {0, 0, 1}, true},
        {"refusal passes down past the disabled view", {20, 20}, {true, true, false}, {1, 0, 1}, true},
        {"nobody takes it", {20, 20}, {false, true, false}, {1, 0, 1}, false},
        {"edges are inside", {50, 50}, {true, false, false}, {1, 0, 1}, true},
        {"outside every view", {51, 50}, {true, true, true}, {0, 0, 0}, false},
    };
    for (const DropRoute& route : routes) {
        // A new Frame and new views for each route start the drop counters at zero.
        Frame frame(kSize, nullptr, nullptr);
        ProbeView* views[3];
        for (int32_t i = 0; i < 3; ++i) {
            // The right and bottom edges belong to the view for a drop: (50, 50) hits all three
            // views, while (51, 50) misses them by one pixel and is still well inside the Frame.
            views[i] = new ProbeView(Rect{10, 10, 50, 50});
            views[i]->acceptDrops = route.accepts[i];
            frame.addView(views[i]);
        }
        views[1]->enableMouse(false);
        char text[] = "dropped";
        char* items[] = {text};
        Point where = route.where;
        // The count of 8 is only a marker that must arrive unchanged. The array holds a single
        // item, so nothing on this path may walk it by that count.
        EXPECT_EQ(frame.receiveDrop(items, 8, dropText, where), route.result) << route.name;
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(views[i]->drops, route.offeredTo[i]) << route.name << ", view " << i;
            // The recorded arguments mean something only for a view that was asked.
            if (views[i]->drops) {
                EXPECT_EQ(views[i]->lastCount, 8);
                EXPECT_EQ(views[i]->lastKind, dropText);
                EXPECT_EQ(views[i]->lastFirstItem, text) << "the same arguments";
            }
        }
    }
}

} // namespace
