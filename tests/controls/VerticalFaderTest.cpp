// VerticalFader: geometry, drawing read back from a real window, and the mouse
// rules driven through the mouse seam with exact button states.
#include "ControlsFixture.h"

#include "controls/VerticalFader.h"
#include "fixtures/RecordingHost.h"
#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The plug-in's fader geometry: 185 pixels of travel, a 189-pixel handle.
constexpr Rect kFaderRect{67, 66, 112, 255};
// Both limits are frame coordinates, while drawing counts from the fader's top at 66. The handle's
// top therefore stops at -20 - 66 = -86, and its bottom is cut at 189 + 165 - 66 = 288.
constexpr int32_t kMinPos = -20;
constexpr int32_t kMaxPos = 165;
// Also the index under which the host receives the begin and end of an edit.
constexpr int32_t kTag = 1;

// Holds one reference to each picture, and a fader made from them adds its own. Pass it by
// reference: a copy would release the same references a second time.
struct Pictures {
    Bitmap* handle = new Bitmap(art::kHandle);
    Bitmap* track = new Bitmap(art::kTrack);
    ~Pictures()
    {
        handle->release();
        track->release();
    }
};

// The returned fader carries one reference. A test either releases it or hands it over to a frame
// with addView. The two flags replace a picture with null, and the defaults give the plug-in's
// geometry.
VerticalFader* makeFader(Pictures& p, ValueListener* listener, int32_t style = StyleMinAtBottom, Rect size = kFaderRect,
                         Point backgroundOffset = {0, 0}, bool track = true, bool handle = true,
                         int32_t minPos = kMinPos, int32_t maxPos = kMaxPos)
{
    return new VerticalFader(size, listener, kTag, minPos, maxPos, handle ? p.handle : nullptr,
                             track ? p.track : nullptr, backgroundOffset, style);
}

// ---------------------------------------------------------------- drawing

struct DrawCase {
    // Also becomes part of the test's name, so it must stay unique after its punctuation has been
    // replaced.
    const char* name;
    float value;
    int32_t expectedTop; // handle top relative to the fader, as drawn
    // The rows below fill the members by position, so a new member belongs at the end. Members
    // left out of a row keep the defaults given here.
    int32_t style = StyleMinAtBottom;
    bool track = true;
    bool handle = true;
    bool transparentHandle = true;
    // Leaves key-coloured track pixels undrawn, which shows the black underneath.
    bool maskedTrack = false;
    Point handleOffset{0, 0};
    Rect size = kFaderRect;
    Point backgroundOffset{0, 0};
};

// Composes one pixel the way the fader should: black, then track, then handle. The coordinates are
// relative to the fader's upper left corner, not to the window.
Colour expectedPixel(const DrawCase& k, int32_t x, int32_t y)
{
    Colour under = colourBlack;
    if (k.track) {
        under = art::track(x + k.backgroundOffset.x, y + k.backgroundOffset.y);
        if (k.maskedTrack && art::isKey(under))
            under = colourBlack;
    }
    // The handle is cut where a handle standing at kMaxPos would end, 288 rows below the fader's
    // top. At value -1 its top is 370, already past that limit, so no row of it is left.
    const int32_t highLimit = art::kStripHeight + kMaxPos - k.size.top;
    const int32_t bottom = std::min(k.expectedTop + art::kStripHeight, highLimit);
    // Only the horizontal offset is applied here; expectedTop already contains the vertical one,
    // as in 36 + 10 = 46.
    const int32_t left = k.handleOffset.x;
    if (k.handle && x >= left && x < left + art::kStripWidth && y >= k.expectedTop && y < bottom) {
        // Handle rows count from the handle's own top, so a handle pushed above the fader shows
        // its lower rows: with top -86, row 0 of the fader shows handle row 86.
        const Colour h = art::handle(x - left, y - k.expectedTop);
        // A key pixel of a transparent handle falls through to the track or the black below it.
        if (!(k.transparentHandle && art::isKey(h)))
            return h;
    }
    return under;
}

class FaderDrawing : public testing::TestWithParam<DrawCase> {};

TEST_P(FaderDrawing, TrackAndHandleReachTheWindowAsComposed)
{
    const DrawCase& k = GetParam();
    EditorRig rig;
    ASSERT_TRUE(rig.openWindow());
    Pictures pictures;
    VerticalFader* fader = makeFader(pictures, nullptr, k.style, k.size, k.backgroundOffset, k.track, k.handle);
    fader->setTransparentHandle(k.transparentHandle);
    fader->setTransparent(k.maskedTrack);
    Point offset = k.handleOffset;
    fader->setHandleOffset(offset);
    // Set without clamping: the rows for 2 and -1 need values outside the normal range to reach
    // the drawing code.
    fader->setValue(k.value);
    // The frame takes over the fader here, so the test does not release it.
    ASSERT_TRUE(rig.frame()->addView(fader));

    const Rect whole{0, 0, 417, 403};
    // Taken after the fader was added but before its redraw, so the later comparison shows whether
    // that redraw changed anything outside the fader's rectangle.
    const PixelReader before = readWindow(rig.childWindow(), whole);
    rig.frame()->redrawNow(fader);
    const PixelReader after = readWindow(rig.childWindow(), whole);

    // The fader reports the handle's top in frame coordinates, hence the added top of its
    // rectangle.
    EXPECT_EQ(fader->getHandleTop(), k.size.top + k.expectedTop);
    EXPECT_FALSE(fader->isDirty());
    for (int32_t y = 0; y < 403; ++y)
        for (int32_t x = 0; x < 417; ++x) {
            const bool inFader = x >= k.size.left && x < k.size.right && y >= k.size.top && y < k.size.bottom;
            const Colour expected = inFader ? expectedPixel(k, x - k.size.left, y - k.size.top) : before.at(x, y);
            ASSERT_TRUE(sameRgb(after.at(x, y), expected))
                << x << "," << y << " is " << describe(after.at(x, y)) << ", expected " << describe(expected);
        }
}

// Works on its own copy of the row; the comma expression assigns the style first and then yields
// the copy.
DrawCase withStyle(DrawCase k, int32_t style) { return k.style = style, k; }

// Handle tops are 185 x (1 - value), truncated: 0.5 gives 92.5 and so 92. Value 2 gives -185,
// which is raised to -86. With the minimum at the top the distance is 185 x value, so 0.8 gives
// 148.
INSTANTIATE_TEST_SUITE_P(Cases, FaderDrawing,
                         testing::Values(
                             // 185 x (1 - 0.8f) is 36.99999...: truncated to 36, not rounded to 37.
                             DrawCase{"value 0.8", 0.8f, 36}, DrawCase{"value 1", 1.0f, 0},
                             DrawCase{"value 0", 0.0f, 185}, DrawCase{"value 0.5", 0.5f, 92},
                             DrawCase{"value 2 stops at the low limit", 2.0f, kMinPos - kFaderRect.top},
                             DrawCase{"value -1 leaves no handle inside", -1.0f, 370},
                             withStyle(DrawCase{"min at top follows the value", 0.8f, 148}, StyleMinAtTop),
                             DrawCase{"opaque handle", 0.8f, 36, StyleMinAtBottom, true, true, false},
                             DrawCase{"masked track", 0.5f, 92, StyleMinAtBottom, true, true, true, true},
                             DrawCase{"no track shows black", 0.8f, 36, StyleMinAtBottom, false},
                             DrawCase{"no handle", 0.8f, 36, StyleMinAtBottom, true, false},
                             DrawCase{"handle offset", 0.8f, 46, StyleMinAtBottom, true, true, true, false, {5, 10}},
                             DrawCase{"background offset on a smaller fader",
                                      0.5f,
                                      92,
                                      StyleMinAtBottom,
                                      true,
                                      true,
                                      true,
                                      false,
                                      {0, 0},
                                      Rect{67, 66, 100, 200},
                                      {5, 7}}),
                         [](const testing::TestParamInfo<DrawCase>& info) {
                             // Test names may hold only letters, digits and underscores, so "value
                             // 0.8" becomes "value_0_8".
                             std::string name = info.param.name;
                             // The cast inside matters because isalnum is undefined for negative
                             // values, which a plain char can have.
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

TEST(FaderGeometry, HandleRectangleFollowsTheTravelAndItsLimits)
{
    Pictures pictures;
    VerticalFader* fader = makeFader(pictures, nullptr);
    struct Case {
        float value;
        Rect expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // At 0 the bottom would be 185 + 189 = 374 and is cut to 288. At 3 the top would be -370 and
    // stops at -86. The last two rows pin results where a bare conversion from float to integer is
    // undefined: a huge distance is held at 1000000000, and NaN gives 0.
    for (const Case& k : {Case{0.8f, {0, 36, 45, 225}}, Case{0.0f, {0, 185, 45, 288}}, Case{3.0f, {0, -86, 45, 103}},
                          Case{-1e30f, {0, 1000000000, 45, 288}}, Case{nan, {0, 0, 45, 189}}}) {
        SCOPED_TRACE(k.value);
        fader->setValue(k.value);
        // Computed from the value on request; nothing has been drawn at this point.
        const Rect r = fader->handleRect();
        EXPECT_EQ(r.left, k.expected.left);
        EXPECT_EQ(r.top, k.expected.top);
        EXPECT_EQ(r.right, k.expected.right);
        EXPECT_EQ(r.bottom, k.expected.bottom);
    }
    // This fader was not given to a frame, so the test has to drop the reference itself.
    fader->release();
}

TEST(FaderGeometry, BeforeTheFirstDrawTheHandleTopIsMaxPos)
{
    Pictures pictures;
    VerticalFader* fader = makeFader(pictures, nullptr);
    // This position matters to a press that arrives before the first drawing when only the handle
    // may be grabbed.
    EXPECT_EQ(fader->getHandleTop(), kMaxPos);
    fader->release();
}

// A DC that records every GDI call shows what the fader draws on the window.
struct Recorded {
    std::vector<DWORD> drawing; // record types that put pixels on the destination
    // Copies of the fixed part of each record; the bitmap data that follows it in the metafile is
    // not kept.
    std::vector<EMRBITBLT> blits;
};

// Windows calls this once per record, in order. The last argument carries the address of the
// Recorded to fill.
int CALLBACK collectRecord(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data)
{
    auto* out = reinterpret_cast<Recorded*>(data);
    // Lists the record types known to be harmless and treats the rest as drawing, so an unexpected
    // kind of output makes the test fail instead of passing unnoticed.
    switch (record->iType) {
    case EMR_HEADER:
    case EMR_EOF:
    case EMR_SETBKMODE:
    case EMR_SETBKCOLOR:
    case EMR_SETTEXTCOLOR:
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT:
    case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_SETMAPMODE:
    case EMR_SETTEXTALIGN:
    case EMR_MOVETOEX:
    case EMR_SAVEDC:
    case EMR_RESTOREDC:
        break; // state, not pixels
    default:
        out->drawing.push_back(record->iType);
        if (record->iType == EMR_BITBLT)
            out->blits.push_back(*reinterpret_cast<const EMRBITBLT*>(record));
    }
    // Zero would end the enumeration early.
    return 1;
}

TEST(FaderDrawingPath, ExactlyOneCopyReachesTheDestination)
{
    EditorRig rig;
    ASSERT_TRUE(rig.openWindow());
    Pictures pictures;
    VerticalFader* fader = makeFader(pictures, nullptr);
    fader->setValue(0.8f);
    ASSERT_TRUE(rig.frame()->addView(fader));

    // The window's DC only tells the metafile which device to describe, so it can be released as
    // soon as the recorder exists.
    HDC reference = GetDC(rig.childWindow());
    HDC recorder = CreateEnhMetaFileA(reference, nullptr, nullptr, nullptr);
    ReleaseDC(rig.childWindow(), reference);
    ASSERT_NE(recorder, nullptr);
    {
        // The canvas must be gone before the metafile is closed, because closing invalidates the
        // recorder DC.
        Canvas canvas(rig.frame(), recorder, nullptr);
        fader->draw(&canvas);
    }
    HENHMETAFILE recording = CloseEnhMetaFile(recorder);
    Recorded recorded;
    // Without a target DC the records are only visited, not played, and no rectangle is needed.
    EnumEnhMetaFile(nullptr, recording, collectRecord, &recorded, nullptr);
    // The records of interest have been copied by now, so the checks below do not need the
    // metafile.
    DeleteEnhMetaFile(recording);

    // A single drawing record means that track and handle were put together elsewhere first, so
    // the window does not show a half-finished fader.
    ASSERT_EQ(recorded.drawing.size(), 1u) << "first record type " << recorded.drawing.at(0);
    ASSERT_EQ(recorded.blits.size(), 1u);
    const EMRBITBLT& blit = recorded.blits[0];
    // The copy covers the whole fader, 45 x 189 at 67,66, and not just the area of the handle.
    EXPECT_EQ(blit.xDest, kFaderRect.left);
    EXPECT_EQ(blit.yDest, kFaderRect.top);
    EXPECT_EQ(blit.cxDest, kFaderRect.width());
    EXPECT_EQ(blit.cyDest, kFaderRect.height());
    EXPECT_EQ(blit.dwRop, static_cast<DWORD>(SRCCOPY));
    // The source starts at 0,0, so the composed image uses the fader's own corner as its origin.
    EXPECT_EQ(blit.xSrc, 0);
    EXPECT_EQ(blit.ySrc, 0);
}

TEST(FaderSetters, NoneMarksTheFaderDirtyAndTheHandleIsReferenced)
{
    Pictures pictures;
    Bitmap* other = new Bitmap(art::kTrack);
    VerticalFader* fader = makeFader(pictures, nullptr);
    // One reference belongs to Pictures and one to the fader.
    EXPECT_EQ(pictures.handle->getRefCount(), 2);
    EXPECT_EQ(pictures.track->getRefCount(), 2);
    fader->setDirty(false);

    Point offset{3, 4};
    fader->setHandleOffset(offset);
    fader->setTransparentHandle(false);
    fader->setClickAnywhere(false);
    fader->setFineDivisor(4.0f);
    fader->setHandle(pictures.handle); // the held one: still held once
    EXPECT_EQ(pictures.handle->getRefCount(), 2);
    // The fader gives back the old handle and takes a reference to the new one, so the counts
    // below move from 2 to 1 and from 1 to 2.
    fader->setHandle(other);
    // None of the setters above asks for a redraw; code that changes a visible fader has to do
    // that itself.
    EXPECT_FALSE(fader->isDirty());
    EXPECT_FALSE(fader->getClickAnywhere());
    EXPECT_EQ(fader->getFineDivisor(), 4.0f);
    EXPECT_EQ(fader->getHandle(), other);
    EXPECT_EQ(pictures.handle->getRefCount(), 1);
    EXPECT_EQ(other->getRefCount(), 2);

    fader->release(); // gives back handle and track
    EXPECT_EQ(other->getRefCount(), 1);
    EXPECT_EQ(pictures.track->getRefCount(), 1);
    other->release();
}

TEST(FaderSetters, HandleSizeIsMeasuredOnceAtConstruction)
{
    Pictures pictures;
    Bitmap* small = new Bitmap(art::kPicture); // 64 x 48
    VerticalFader* fader = makeFader(pictures, nullptr);
    fader->setHandle(small);
    fader->setValue(0.8f);
    // Still the size of the first handle: replacing the picture does not change the travel limits
    // or the area that can be grabbed.
    const Rect r = fader->handleRect();
    EXPECT_EQ(r.right - r.left, art::kStripWidth);
    EXPECT_EQ(r.bottom - r.top, art::kStripHeight);
    fader->release();
    small->release();

    // Without a handle picture the size falls back to 1 x 1, so the rectangle is not empty.
    VerticalFader* bare = makeFader(pictures, nullptr, StyleMinAtBottom, kFaderRect, {0, 0}, true, false);
    bare->setValue(0.8f);
    const Rect one = bare->handleRect();
    EXPECT_EQ(one.right - one.left, 1);
    EXPECT_EQ(one.bottom - one.top, 1);
    bare->release();
}

// ---------------------------------------------------------------- mouse, through the seam

constexpr int32_t kLeft = buttonLeft;
constexpr int32_t kLeftShift = buttonLeft | keyShift;

// A fader in a Frame whose editor reaches the recording host; the canvas has no
// window, so scripted cursor positions are editor positions.
struct SeamRig {
    Pictures pictures;
    EditorRig rig;
    RecordingListener listener;
    // Belongs to the frame once it has been added, so it is not released here.
    VerticalFader* fader = nullptr;
    // Only lends the canvas a DC; its pixels are not checked, so a tiny size is enough.
    MemorySurface surface{4, 4, colourBlack};
    // How often the buttons were read during the last press or wheel step. This tells whether the
    // fader went on tracking.
    int32_t polls = 0;

    // Most rigs do without a real window. One is requested when the test must draw first, because
    // the grab area follows the last drawn handle.
    explicit SeamRig(int32_t style = StyleMinAtBottom, int32_t minPos = kMinPos, int32_t maxPos = kMaxPos,
                     bool window = false)
    {
        if (window)
            rig.openWindow();
        else
            rig.openWithoutWindow();
        listener.then = RecordingListener::Then::markClean;
        fader = makeFader(pictures, &listener, style, kFaderRect, {0, 0}, true, true, minPos, maxPos);
        rig.frame()->addView(fader);
    }

    // buttons: the state at the press, then one per pass; released after them.
    // moves: the cursor read at the end of each pass.
    Point press(Point where, std::vector<int32_t> buttons, std::vector<Point> moves = {})
    {
        // The script has to exist before mouseDown and stay alive until its poll count has been
        // read.
        MouseScript script(std::move(buttons), std::move(moves));
        Canvas canvas(rig.frame(), surface.dc(), nullptr);
        // Returns only when the scripted button is up, so the whole drag happens inside this call.
        // The fader updates the point while tracking, and the caller gets its last position back.
        fader->mouseDown(&canvas, where);
        polls = script.polls();
        return where;
    }

    bool wheel(float distance, int32_t buttons)
    {
        MouseScript script({buttons}, {});
        Canvas canvas(rig.frame(), surface.dc(), nullptr);
        // Lies within the fader's rectangle.
        Point where{80, 100};
        const bool used = fader->wheelTurned(&canvas, where, distance);
        polls = script.polls();
        return used;
    }

    std::vector<float> values() const { return listener.values(); }
};

void expectValues(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // Comparing the sizes first keeps the loop within both lists.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "change " << i;
}

// A gesture is exactly one begin followed by one end, both with the fader's tag. A missing,
// repeated or swapped call fails here.
void expectOneGesture(int32_t tag)
{
    const std::vector<HostCall> edits = RecordingHost::edits();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(edits[0].index, tag);
    EXPECT_EQ(edits[1].opcode, audioMasterEndEdit);
    EXPECT_EQ(edits[1].index, tag);
}

TEST(FaderPress, JumpsToThePointer)
{
    struct Case {
        int32_t y;
        int32_t style;
        float expected;
    };
    // Anchor 73 = 189 / 2 + (-20) - 1; travel 185. Only StyleMinAtBottom turns the mouse round.
    const Case cases[] = {
        {110, StyleMinAtBottom, 0.8f},
        {73, StyleMinAtBottom, 1.0f},
        {20, StyleMinAtBottom, 1.0f},
        {258, StyleMinAtBottom, 0.0f},
        {500, StyleMinAtBottom, 0.0f},
        {166, StyleMinAtBottom, 1.0f - 93.0f / 185},
        {110, 0, 0.2f},
        {110, StyleMinAtTop, 0.2f},
    };
    // At y 110 the pointer is 110 - 73 = 37 pixels down, and 37 / 185 = 0.2, which turns into 0.8.
    // At 20 the distance is negative and is held at 0; at 500 it is held at 185.
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "y " << k.y << " style " << k.style);
        SeamRig s(k.style);
        // Differs from each expected result, so every row must produce exactly one notification.
        s.fader->setValue(0.3f);
        // Two button states: the press itself and one pass of the tracking loop.
        s.press(Point{80, k.y}, {kLeft, kLeft});
        expectValues(s.values(), {k.expected});
        EXPECT_FLOAT_EQ(s.fader->getValue(), k.expected);
        // The host must hear of the gesture before the value changes and of its end only
        // afterwards.
        EXPECT_EQ(s.listener.changes.at(0).beginEditsBefore, 1);
        EXPECT_EQ(s.listener.changes.at(0).endEditsBefore, 0);
        expectOneGesture(kTag);
    }
}

TEST(FaderPress, PressAt110GivesExactly0Point8)
{
    SeamRig s;
    s.press(Point{80, 110}, {kLeft, kLeft});
    // Exact equality on purpose: the order of the float operations must not shift the result to a
    // neighbouring float.
    EXPECT_EQ(s.fader->getValue(), 0.8f);
}

TEST(FaderDrag, OneGestureAndOneNotificationPerChange)
{
    SeamRig s;
    s.fader->setValue(0.3f);
    // Each pass uses the position read at the end of the pass before it. At 147 the distance is 74
    // of 185, so the value is 0.6. The last move to 81,300 comes after the final pass and shows
    // only in the returned point.
    const Point last = s.press(Point{80, 110}, {kLeft, kLeft, kLeft, kLeft, kLeft},
                               {{80, 147}, {80, 147}, {80, 258}, {81, 300}});
    // Passes at 110, 147, 147 (no change, no call) and 258.
    expectValues(s.values(), {0.8f, 0.6f, 0.0f});
    for (const auto& c : s.listener.changes) {
        EXPECT_EQ(c.tag, kTag);
        EXPECT_EQ(c.beginEditsBefore, 1);
        EXPECT_EQ(c.endEditsBefore, 0);
    }
    expectOneGesture(kTag);
    EXPECT_EQ(s.polls, 6); // press, four passes, release
    EXPECT_EQ(last.x, 81); // the press position follows the pointer
    EXPECT_EQ(last.y, 300);
}

TEST(FaderDrag, ReleaseBeforeTheFirstPassStillEndsTheGesture)
{
    SeamRig s;
    s.fader->setValue(0.3f);
    // The press is the only held state; the next read already finds the button up, so no pass runs
    // and the value stays as it was.
    s.press(Point{80, 110}, {kLeft});
    EXPECT_TRUE(s.listener.changes.empty());
    EXPECT_EQ(s.fader->getValue(), 0.3f);
    expectOneGesture(kTag);
}

TEST(FaderDrag, ShiftFromThePressMovesATenthOfTheWay)
{
    struct Case {
        float divisor;
        std::vector<float> expected;
    };
    // From 0.5 towards 0.8 (y 110), then towards 0.0 (y 258), the base staying 0.5.
    for (const Case& k : {Case{10.0f, {0.53f, 0.45f}}, Case{4.0f, {0.575f, 0.375f}}}) {
        SCOPED_TRACE(k.divisor);
        SeamRig s;
        s.fader->setValue(0.5f);
        s.fader->setFineDivisor(k.divisor);
        // The value is base + (pointer value - base) / divisor. With 10 that is 0.5 + 0.3 / 10 =
        // 0.53, then 0.5 - 0.5 / 10 = 0.45. With 4 it is 0.575, then 0.375.
        s.press(Point{80, 110}, {kLeftShift, kLeftShift, kLeftShift}, {{80, 258}});
        expectValues(s.values(), k.expected);
        expectOneGesture(kTag);
    }
}

TEST(FaderDrag, ShiftDuringADragFixesTheBaseAndReleasingItJumpsToThePointer)
{
    SeamRig s;
    s.fader->setValue(0.3f);
    // The base is the value at the moment Shift goes down and does not move with the fine steps:
    // 0.8 - 0.2 / 10 = 0.78, then 0.8 - 0.8 / 10 = 0.72, not a step from 0.78.
    s.press(Point{80, 110}, {kLeft, kLeft, kLeftShift, kLeftShift, kLeft}, {{80, 147}, {80, 258}, {80, 258}});
    // 0.8 plain; Shift down at 147 (0.6): base 0.8, so 0.78; still down at 258 (0.0):
    // 0.72; Shift up: the pointer's own 0.0.
    expectValues(s.values(), {0.8f, 0.78f, 0.72f, 0.0f});
    expectOneGesture(kTag);
}

TEST(FaderPress, LeftWithControlAloneResetsWithoutAGesture)
{
    struct Case {
        const char* name;
        int32_t buttons;
        float start;
        float defaultValue;
        bool clean;
        float expected;
        size_t changes;
        bool gesture;
    };
    // The reset needs exactly this combination. The last three rows add one more key or button and
    // get a drag instead.
    const int32_t reset = buttonLeft | keyControl;
    const Case cases[] = {
        {"reset", reset, 0.3f, 0.5f, true, 0.5f, 1, false},
        {"reset to the plug-in's leap default", reset, 0.3f, 0.09f, true, 0.09f, 1, false},
        {"already at the default: no call", reset, 0.5f, 0.5f, true, 0.5f, 0, false},
        {"no clamping", reset, 0.3f, 1.5f, true, 1.5f, 1, false},
        {"with Shift: a fine drag", reset | keyShift, 0.5f, 0.5f, true, 0.53f, 1, true},
        {"with Alt: a plain drag", reset | keyAlt, 0.5f, 0.5f, true, 0.8f, 1, true},
        {"with the right button: a plain drag", reset | buttonRight, 0.5f, 0.5f, true, 0.8f, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SeamRig s;
        s.fader->setValue(k.start);
        s.fader->setDefaultValue(k.defaultValue);
        // Removes the mark left by setting the start value, so it cannot be taken for a change
        // made by the press.
        if (k.clean)
            s.fader->setDirty(false);
        // The second state feeds one drag pass. A reset leaves it unread, which the poll count
        // confirms.
        s.press(Point{80, 110}, {k.buttons, k.buttons});
        EXPECT_NEAR(s.fader->getValue(), k.expected, 1e-6);
        EXPECT_EQ(s.listener.changes.size(), k.changes);
        if (k.gesture) {
            expectOneGesture(kTag);
        } else {
            EXPECT_TRUE(RecordingHost::edits().empty());
            EXPECT_EQ(s.polls, 1) << "a reset does not track";
        }
    }
}

TEST(FaderPress, NothingHappensWithoutTheLeftButton)
{
    const int32_t pressStates[] = {buttonRight, buttonMiddle, 0, buttonRight | keyControl, keyShift, keyControl};
    for (int32_t buttons : pressStates) {
        SCOPED_TRACE(buttons);
        SeamRig s;
        s.fader->setValue(0.3f);
        // The later states hold the left button at a place worth 0.8, so a fader that kept
        // tracking after the wrong press would give itself away.
        s.press(Point{80, 110}, {buttons, kLeft, kLeft});
        EXPECT_TRUE(s.listener.changes.empty());
        EXPECT_EQ(s.fader->getValue(), 0.3f);
        EXPECT_TRUE(RecordingHost::edits().empty());
        EXPECT_EQ(s.polls, 1);
    }
}

TEST(FaderPress, DisabledMouseIgnoresPressAndWheel)
{
    SeamRig s;
    s.fader->setValue(0.3f);
    // Switches off the wheel as well; its handler then reports the step as not used.
    s.fader->enableMouse(false);
    s.press(Point{80, 110}, {kLeft, kLeft});
    EXPECT_FALSE(s.wheel(1.0f, 0));
    EXPECT_EQ(s.fader->getValue(), 0.3f);
    EXPECT_TRUE(s.listener.changes.empty());
    EXPECT_TRUE(RecordingHost::edits().empty());
}

TEST(FaderPress, WithoutClickAnywhereOnlyTheDrawnHandleGrabs)
{
    // A fader whose upper end of travel is its own top, so drawing and mouse agree:
    // at 0.8 the handle is drawn 36 rows down, at editor y 102.
    struct Case {
        Point where;
        bool grabs;
    };
    const Case cases[] = {
        {{67, 102}, true},  {{112, 291}, true},  {{77, 150}, true}, // edges are inside
        {{66, 150}, false}, {{113, 150}, false}, {{80, 101}, false}, {{80, 292}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.where.x << "," << k.where.y);
        // Moving the lower limit from -20 to the fader's top at 66 keeps the travel at 185. A
        // window is needed because the grab test uses the handle position left by the last
        // drawing.
        SeamRig s(StyleMinAtBottom, kFaderRect.top, kFaderRect.top + 185, true);
        s.fader->setClickAnywhere(false);
        s.fader->setValue(0.8f);
        s.rig.frame()->redrawNow(s.fader);
        // The grab points in the table are valid only if the handle really stands here: 66 + 36 =
        // 102, reaching down to 102 + 189 = 291.
        ASSERT_EQ(s.fader->getHandleTop(), 102);
        // Two passes: the first at the press position, the second 37 pixels lower.
        s.press(k.where, {kLeft, kLeft, kLeft}, {{k.where.x, k.where.y + 37}});
        if (k.grabs) {
            // The grip point stays: the first pass keeps the drawn top (36 of 185), the
            // next follows the 37-pixel move.
            expectValues(s.values(), {1.0f - 36.0f / 185, 1.0f - 73.0f / 185});
            expectOneGesture(kTag);
        } else {
            EXPECT_TRUE(s.listener.changes.empty());
            EXPECT_TRUE(RecordingHost::edits().empty());
            EXPECT_EQ(s.fader->getValue(), 0.8f);
        }
    }
}

TEST(FaderPress, WithoutClickAnywhereBeforeTheFirstDrawTheHandleIsAtMaxPos)
{
    // A handle that has not been drawn stands with its top at 165, so one pixel above it misses
    // and the top row itself grabs.
    for (const auto& [y, grabs] : {std::pair<int32_t, bool>{kMaxPos - 1, false}, {kMaxPos, true}}) {
        SCOPED_TRACE(y);
        SeamRig s;
        s.fader->setClickAnywhere(false);
        s.press(Point{80, y}, {kLeft, kLeft});
        // Two edits mean that a gesture began and ended; none means that the press was ignored.
        EXPECT_EQ(RecordingHost::edits().size(), grabs ? 2u : 0u);
    }
}

TEST(FaderWheel, StepsByTheWheelStepAndATenthWithShift)
{
    struct Case {
        float start;
        float distance;
        int32_t buttons;
        float step;
        bool clean;
        float expected;
        size_t changes;
    };
    // The new value is start + distance x step, a tenth of that step with Shift, held between 0
    // and 1. For example 0.25 + 0.5 x 0.25 = 0.375, and 0.95 + 0.1 stops at 1. A held left button
    // makes no difference.
    const Case cases[] = {
        {0.5f, 1.0f, 0, 0.1f, false, 0.6f, 1},        {0.5f, 1.0f, keyShift, 0.1f, false, 0.51f, 1},
        {0.5f, -1.0f, 0, 0.1f, false, 0.4f, 1},       {0.5f, 1.0f, kLeftShift, 0.1f, false, 0.51f, 1},
        {0.95f, 1.0f, 0, 0.1f, false, 1.0f, 1},       {1.0f, 1.0f, 0, 0.1f, true, 1.0f, 0},
        {0.0f, -3.0f, keyShift, 0.1f, true, 0.0f, 0}, {0.5f, 2.0f, 0, 0.25f, false, 1.0f, 1},
        {0.25f, 0.5f, 0, 0.25f, false, 0.375f, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.start << " + " << k.distance << " buttons " << k.buttons);
        SeamRig s;
        s.fader->setValue(k.start);
        s.fader->setWheelStep(k.step);
        // The rows that start clean are those expecting no notification, so the mark from setting
        // the start value cannot count as a change.
        if (k.clean)
            s.fader->setDirty(false);
        // The step counts as used even at a limit, where the value stays the same.
        EXPECT_TRUE(s.wheel(k.distance, k.buttons));
        EXPECT_NEAR(s.fader->getValue(), k.expected, 1e-6);
        // The tolerance above would accept a value slightly over the maximum; this line does not.
        EXPECT_LE(s.fader->getValue(), s.fader->getMax());
        EXPECT_EQ(s.listener.changes.size(), k.changes);
        EXPECT_TRUE(RecordingHost::edits().empty()) << "no gesture around a wheel step";
    }
}

TEST(FaderWheel, NeverPastMaxOverManySteps)
{
    SeamRig s;
    s.fader->setValue(0.05f);
    for (int i = 0; i < 30; ++i)
        s.wheel(1.0f, 0);
    // Repeated additions of 0.1 gather rounding errors, so the end value must be the limit itself
    // and not a sum close to it.
    EXPECT_EQ(s.fader->getValue(), 1.0f);
    EXPECT_EQ(s.listener.changes.size(), 10u); // 0.15 ... 0.95, then 1.0; the rest change nothing
}

} // namespace
