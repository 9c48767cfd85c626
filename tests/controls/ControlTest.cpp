// The value model every control shares: dirty test, clamping, the background
// reference and the tracking idle.
#include "ControlsFixture.h"

#include "controls/Control.h"
#include "fixtures/RecordingHost.h"
#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The smallest concrete control: draws the background, counts draws.
class ProbeControl : public Control {
public:
    using Control::Control;
    void draw(Canvas* canvas) override
    {
        ++draws;
        if (background)
            background->draw(canvas, size, Point{0, 0});
        // Takes the control out of the dirty state, so that a second redrawIfDirty without a
        // change has nothing to draw.
        setDirty(false);
    }
    int draws = 0;
};

// The caller owns the one reference and must release the control or hand it to a Frame. The
// rectangle is 10 x 10 with its corner at (2, 3), which the pixel comparison further down relies
// on.
ProbeControl* makeProbe(Bitmap* background = nullptr, int32_t tag = 7)
{
    return new ProbeControl(Rect{2, 3, 12, 13}, nullptr, tag, background);
}

TEST(ControlModel, StartsWithTheDocumentedValuesAndDirty)
{
    ProbeControl* c = makeProbe();
    EXPECT_EQ(c->getValue(), 0.0f);
    // The drawn value starts apart from the value, 1.0 against 0.0, and that difference alone is
    // enough to make a new control dirty.
    EXPECT_EQ(c->getDrawnValue(), 1.0f);
    EXPECT_EQ(c->getDefaultValue(), 0.5f);
    EXPECT_EQ(c->getMin(), 0.0f);
    EXPECT_EQ(c->getMax(), 1.0f);
    EXPECT_EQ(c->getWheelStep(), 0.1f);
    EXPECT_EQ(c->getTag(), 7);
    EXPECT_EQ(c->getBackground(), nullptr);
    EXPECT_TRUE(c->isMouseEnabled());
    EXPECT_FALSE(c->isTransparent());
    EXPECT_TRUE(c->isDirty());
    c->release();
}

TEST(ControlModel, CleanUntilTheValueChanges)
{
    ProbeControl* c = makeProbe();
    c->setValue(0.25f);
    c->setDirty(false);
    EXPECT_EQ(c->getDrawnValue(), 0.25f);
    EXPECT_FALSE(c->isDirty());
    c->setValue(0.25f); // the same value again
    EXPECT_FALSE(c->isDirty());
    c->setValue(0.26f);
    EXPECT_TRUE(c->isDirty());
    // Dirty means different from what was last drawn, not changed since then: 0.25 to 0.26 and
    // back leaves nothing to redraw, so setValue must not raise a lasting flag.
    c->setValue(0.25f); // back to the value drawn
    EXPECT_FALSE(c->isDirty());
    c->release();
}

// Marking a control dirty must leave a drawn value that cannot equal the current one. That is -1,
// except when the value is itself -1, where 0 is used instead.
TEST(ControlModel, SetDirtyTrueMovesTheDrawnValueAwayFromTheValue)
{
    struct Case {
        float value;
        float drawn;
    };
    for (const Case& k : {Case{-1.0f, 0.0f}, Case{0.0f, -1.0f}, Case{0.5f, -1.0f}, Case{1.0f, -1.0f}}) {
        SCOPED_TRACE(k.value);
        ProbeControl* c = makeProbe();
        c->setValue(k.value);
        // Start clean, so that the dirty state checked below comes from setDirty(true) and not
        // from construction or setValue.
        c->setDirty(false);
        c->setDirty(true);
        EXPECT_EQ(c->getDrawnValue(), k.drawn);
        EXPECT_TRUE(c->isDirty());
        // Either reason alone keeps it dirty: the flag with the values equal...
        c->setDrawnValue(k.value);
        EXPECT_TRUE(c->isDirty());
        c->setDirty(false);
        EXPECT_EQ(c->getDrawnValue(), k.value);
        EXPECT_FALSE(c->isDirty());
        // ...and the values apart with the flag down.
        c->setDrawnValue(k.drawn);
        EXPECT_TRUE(c->isDirty());
        c->release();
    }
}

TEST(ControlModel, RedrawIfDirtyDrawsOnceAfterEachChange)
{
    MemorySurface surface(20, 20, colourBlack);
    Canvas canvas(nullptr, surface.dc(), nullptr);
    ProbeControl* c = makeProbe();
    // The first call draws because a new control is dirty; the second finds it clean, so the count
    // stays at 1.
    c->redrawIfDirty(&canvas);
    c->redrawIfDirty(&canvas);
    EXPECT_EQ(c->draws, 1);
    c->setValue(0.7f);
    c->redrawIfDirty(&canvas);
    c->redrawIfDirty(&canvas);
    EXPECT_EQ(c->draws, 2);
    c->release();
}

// NaN is unequal even to itself, so a plain comparison of value and drawn value would report a
// change after every draw and the control would be redrawn without end.
TEST(ControlModel, ANanValueDoesNotKeepTheControlDirtyForever)
{
    ProbeControl* c = makeProbe();
    c->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(c->isDirty());
    c->setDirty(false);
    EXPECT_FALSE(c->isDirty());
    c->release();
}

TEST(ControlModel, ClampValueBringsTheValueIntoRange)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float min, max, value, expected;
    };
    // The reversed limits pin down the order of the tests. For 0.8..0.2 and 0.5, the value is
    // above the maximum and ends at 0.2; applying the lower bound afterwards would lift it to 0.8.
    // NaN needs its own row because it is neither above nor below a limit, so two ordinary
    // comparisons would let it through.
    const Case cases[] = {
        {0.0f, 1.0f, 1.7f, 1.0f},
        {0.0f, 1.0f, -0.2f, 0.0f},
        {0.0f, 1.0f, 0.3f, 0.3f},
        {0.0f, 1.0f, 1.0f, 1.0f},
        {0.0f, 1.0f, 0.0f, 0.0f},
        {0.2f, 0.6f, 0.7f, 0.6f},
        {0.2f, 0.6f, 0.1f, 0.2f},
        {0.0f, 1.0f, inf, 1.0f},
        {0.0f, 1.0f, -inf, 0.0f},
        {0.0f, 1.0f, nan, 0.0f}, // a NaN from the host becomes the lower bound
        // min above max: above max wins first, then below min.
        {0.8f, 0.2f, 0.9f, 0.2f},
        {0.8f, 0.2f, 0.5f, 0.2f},
        {0.8f, 0.2f, 0.1f, 0.8f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.min << ".." << k.max << " value " << k.value);
        ProbeControl* c = makeProbe();
        c->setMin(k.min);
        c->setMax(k.max);
        c->setValue(k.value);
        c->clampValue();
        EXPECT_EQ(c->getValue(), k.expected);
        // Clamping may change the value only; reversed limits must come back as they were set,
        // neither swapped nor repaired.
        EXPECT_EQ(c->getMin(), k.min);
        EXPECT_EQ(c->getMax(), k.max);
        c->release();
    }
}

TEST(ControlBackground, HoldsOneReferenceForAsLongAsItPointsToTheBitmap)
{
    Bitmap* first = new Bitmap(art::kPicture);
    Bitmap* second = new Bitmap(art::kPicture);
    ASSERT_EQ(first->getWidth(), 64);
    ProbeControl* c = makeProbe(first);
    // One reference belongs to the test that created the bitmap, the other to the control.
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_EQ(c->getBackground(), first);

    c->setBackground(second);
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(second->getRefCount(), 2);

    c->setBackground(nullptr);
    EXPECT_EQ(c->getBackground(), nullptr);
    EXPECT_EQ(second->getRefCount(), 1);

    // Gives the control a bitmap again, since after the null background its destructor would have
    // no reference to return.
    c->setBackground(first);
    c->release(); // the destructor gives the reference back
    EXPECT_EQ(first->getRefCount(), 1);
    first->release();
    second->release();
}

TEST(ControlBackground, SettingTheHeldBitmapAgainKeepsItAlive)
{
    Bitmap* picture = new Bitmap(art::kPicture);
    ProbeControl* c = makeProbe(picture);
    picture->release(); // the control now holds the only reference
    ASSERT_EQ(picture->getRefCount(), 1);

    // With a count of 1, giving up the old reference before taking the new one would destroy the
    // very bitmap being set.
    c->setBackground(picture);
    EXPECT_EQ(c->getBackground(), picture);
    EXPECT_EQ(picture->getRefCount(), 1);

    // Still a working bitmap: it draws its own pixels.
    MemorySurface surface(20, 20, colourBlack);
    {
        Canvas canvas(nullptr, surface.dc(), nullptr);
        c->draw(&canvas);
    }
    const PixelReader pixels = surface.read();
    // The control's corner lies at (2, 3), so surface pixel (7, 9) must show picture pixel (5, 6).
    for (int32_t y = 3; y < 13; ++y)
        for (int32_t x = 2; x < 12; ++x)
            ASSERT_TRUE(sameRgb(pixels.at(x, y), art::picture(x - 2, y - 3))) << x << "," << y;
    c->release();
}

TEST(ControlTracking, IdleReachesTheHostOnlyThroughAFrameThatKnowsItsEditor)
{
    struct Case {
        const char* name;
        bool inFrame;
        bool frameHasEditor;
        bool hostIdled;
    };
    for (const Case& k : {Case{"no frame", false, false, false}, Case{"frame without editor", true, false, false},
                          Case{"frame with editor", true, true, true}}) {
        SCOPED_TRACE(k.name);
        // A new rig for each case resets the recording host, so idle calls from one case cannot
        // count in the next.
        EditorRig rig;
        Frame* frame = nullptr;
        if (k.inFrame)
            frame = new Frame(Rect{0, 0, 100, 100}, nullptr, k.frameHasEditor ? rig.editor() : nullptr);
        ProbeControl* c = makeProbe();
        if (frame)
            frame->addView(c);
        // Longer than the 100 ms after which the editor idles the host at once.
        const DWORD start = GetTickCount();
        // Unsigned subtraction keeps the elapsed time right even if the tick counter wraps during
        // the wait.
        while (GetTickCount() - start < 150) {
            c->idleWhileTracking();
            Sleep(1);
        }
        EXPECT_EQ(countHostCalls(audioMasterIdle) > 0, k.hostIdled);
        // The rig never adopted this Frame, so the test deletes it, and does so while the rig and
        // its editor still exist. Without a Frame the test still holds the control's reference
        // itself.
        if (frame)
            delete frame; // releases the control
        else
            c->release();
    }
}

} // namespace
