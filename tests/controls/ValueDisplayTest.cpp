// ValueDisplay drawn onto a memory DC and read back pixel by pixel.
#include "ControlsFixture.h"

#include "controls/ValueDisplay.h"
#include "gui/Bitmap.h"
#include "gui/Canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <cstdlib>

namespace {

// Draws a ValueDisplay onto an off-screen surface filled with a sentinel colour and checks the
// pixels that come back. The text tests draw one display twice, first from its own value or
// callback and then with a literal string, so no knowledge of glyph shapes is needed. The
// background, edge and shadow tests work out an expected colour for each pixel instead. The
// callbacks report through shared counters, so a test that reads them calls resetCalls first.
constexpr Colour kSentinel{9, 99, 199, 0}; // never drawn by any display here
// Leaves a margin on all four sides of the 90 x 40 surface, even with the right and bottom edges
// counted as part of the box, so a stray pixel has somewhere to show.
constexpr Rect kBox{10, 8, 74, 30};
constexpr int32_t kSurfaceW = 90;
constexpr int32_t kSurfaceH = 40;

// Each call uses a new surface, so two results can be compared without traces of the earlier
// drawing. A null text selects draw, which makes the text from the value; any other text goes
// through drawText. The picture is used only together with a text.
PixelReader render(ValueDisplay& display, const char* text = nullptr, Bitmap* picture = nullptr)
{
    MemorySurface surface(kSurfaceW, kSurfaceH, kSentinel);
    {
        // The inner block ends the canvas before the surface is read and before the surface behind
        // its DC goes away.
        Canvas canvas(nullptr, surface.dc(), nullptr);
        if (text)
            display.drawText(&canvas, text, picture);
        else
            display.draw(&canvas);
    }
    return surface.read();
}

// Nothing outside the display's rectangle (edges included) may change.
void expectUntouchedOutside(const PixelReader& s, Rect r)
{
    for (int32_t y = 0; y < kSurfaceH; ++y)
        for (int32_t x = 0; x < kSurfaceW; ++x)
            if (x < r.left || x > r.right || y < r.top || y > r.bottom) {
                // A failed ASSERT returns from this helper only. That gives one message instead of
                // thousands, and the calling test carries on.
                ASSERT_TRUE(sameRgb(s.at(x, y), kSentinel)) << "outside at " << x << "," << y;
            }
}

// Drops the left column and the top row, where the outline lies. Right and bottom stay as they are
// because inkBox stops before them: kBox gives x 11 to 73 and y 9 to 29.
Rect inside(Rect r) { return Rect{r.left + 1, r.top + 1, r.right, r.bottom}; }

// Bounding box of the pixels in r that are not background.
Rect inkBox(const PixelReader& s, Rect r, Colour background)
{
    // Starts inside out, so the first inked pixel sets all four sides. Without ink, left stays
    // greater than right, which is how a caller recognises an empty result.
    Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if (!sameRgb(s.at(x, y), background)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                // The result names the last inked column and row themselves, unlike the rectangle
                // passed in, whose right and bottom are not scanned.
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// The callbacks are plain functions without captured state, so what they observe has to go into
// globals. The three callbacks without user data share this counter.
int textCalls = 0;
int dataCalls = 0;
void* lastUserData = nullptr;

// Ignores the value, so the text on screen cannot be mistaken for a formatted number.
void writeCallbackText(float, char* text)
{
    ++textCalls;
    std::strcpy(text, "cb 7");
}

void writeNothing(float, char* text)
{
    ++textCalls;
    EXPECT_EQ(text[0], 0) << "the buffer must start empty";
}

// Reads the user data as a C string. It may be registered with null only where no draw follows, as
// in the table of setters.
void writeUserText(float, char* text, void* data)
{
    ++dataCalls;
    lastUserData = data;
    std::strcpy(text, static_cast<const char*>(data));
}

void overrunBuffer(float, char* text)
{
    ++textCalls;
    // Fills the buffer exactly to its last byte and overwrites the zero it started with, so the
    // text ends properly only if the display terminates it after the callback returns.
    std::memset(text, '8', ValueDisplay::kTextSize); // no terminating zero at all
}

// Tests run in one process and the globals outlive each of them, so counts from an earlier test
// would otherwise leak into the next.
void resetCalls()
{
    textCalls = dataCalls = 0;
    lastUserData = nullptr;
}

TEST(ValueDisplayText, WithoutCallbacksTheValueIsFormattedWithTwoDecimals)
{
    struct Case {
        float value;
        const char* text;
        // A near miss that must look different. Without it, a comparison of two blank drawings
        // would pass as well.
        const char* similar;
    };
    // The near misses cover the number of decimals, the last digit, the sign and the rounding. The
    // float nearest 12.345 is about 12.3450003, just above the halfway point, so it prints as
    // 12.35.
    for (const Case& k : {Case{0.5f, "0.50", "0.5"}, Case{0.0f, "0.00", "0.01"}, Case{-0.25f, "-0.25", "0.25"},
                          Case{12.345f, "12.35", "12.34"}}) {
        SCOPED_TRACE(k.text);
        ValueDisplay display(kBox, nullptr, 0);
        display.setValue(k.value);
        const PixelReader shown = render(display);
        // Both drawings come from the same display, so font, colours and alignment cancel out and
        // only the text can make a difference.
        EXPECT_EQ(shown.firstDifference(render(display, k.text)), "");
        EXPECT_FALSE(shown.sameAs(render(display, k.similar))) << "the comparison must see the text";
        // Checked after one draw and two drawText calls.
        EXPECT_FALSE(display.isDirty());
    }
}

TEST(ValueDisplayText, TheCallbackWritesTheTextAndTheOneWithDataWins)
{
    // An array rather than a literal, because the user data travels as a pointer to non-const
    // void. It is declared before the display and so outlives it.
    char userText[] = "with data";
    resetCalls();
    ValueDisplay display(kBox, nullptr, 0);
    display.setValue(0.5f);
    display.setValueToText(writeCallbackText);
    EXPECT_EQ(render(display).firstDifference(render(display, "cb 7")), "");
    // One call for two renders: drawText takes its text as given and does not ask the callback.
    EXPECT_EQ(textCalls, 1);

    // The plain callback stays installed, so from here on both are set and the display has to
    // choose.
    display.setValueToTextWithData(writeUserText, userText);
    EXPECT_EQ(render(display).firstDifference(render(display, "with data")), "");
    EXPECT_EQ(textCalls, 1) << "with both set only the one with data is called";
    EXPECT_EQ(dataCalls, 1);
    EXPECT_EQ(lastUserData, userText);
}

TEST(ValueDisplayText, ACallbackThatWritesNothingShowsNoText)
{
    resetCalls();
    ValueDisplay display(kBox, nullptr, 0);
    // A background other than black, so that the count below also proves the fill was drawn.
    display.setBackColour(colourBlue);
    display.setValueToText(writeNothing);
    const PixelReader shown = render(display);
    EXPECT_EQ(textCalls, 1);
    EXPECT_EQ(shown.countNot(inside(kBox), colourBlue), 0);
}

TEST(ValueDisplayText, ACallbackThatOverrunsIsCutAt255Characters)
{
    resetCalls();
    // Uses the full width of the surface: column 89 is the last of 90.
    ValueDisplay display(Rect{0, 8, 89, 30}, nullptr, 0);
    display.setAlignment(alignRight); // the end of the text shows: no bytes from past the buffer
    display.setValueToText(overrunBuffer);
    // One byte of the buffer belongs to the terminating zero, so the longest text is one character
    // shorter than kTextSize.
    const std::string longest(ValueDisplay::kTextSize - 1, '8');
    EXPECT_EQ(render(display).firstDifference(render(display, longest.c_str())), "");
}

TEST(ValueDisplayText, InkHasTheFontColourAndFollowsTheAlignment)
{
    ValueDisplay display(kBox, nullptr, 0);
    display.setFont(fontArial9);
    display.setFontColour(colourYellow);
    struct Case {
        TextAlign align;
        const char* name;
    };
    // Filled in the order of the case list: left, centre, right. The checks after the loop rely on
    // that order.
    Rect boxes[3];
    int i = 0;
    for (const Case& k : {Case{alignLeft, "left"}, Case{alignCentre, "centre"}, Case{alignRight, "right"}}) {
        SCOPED_TRACE(k.name);
        display.setAlignment(k.align);
        const PixelReader shown = render(display, "0.50");
        expectUntouchedOutside(shown, kBox);
        // The outline is kept out of the search, since its pixels could otherwise be taken for
        // ink.
        const Rect ink = inkBox(shown, inside(kBox), colourBlack);
        // Stops here on the inside-out box of an empty result, before its extreme coordinates are
        // used for counting.
        ASSERT_LE(ink.left, ink.right) << "no ink at all";
        EXPECT_GT(shown.countOf(ink, colourYellow), 0);
        EXPECT_GE(ink.top, kBox.top + 1);
        EXPECT_LE(ink.bottom, kBox.bottom - 1);
        boxes[i++] = ink;
    }
    const int32_t midBox = (kBox.left + kBox.right) / 2;
    EXPECT_LE(boxes[0].left, kBox.left + 3); // left: one pixel in
    // The middle of the box is (10 + 74) / 2 = 42. Two pixels of slack allow for integer halves
    // and for the blank space glyphs carry at their sides.
    EXPECT_LE(std::abs((boxes[1].left + boxes[1].right) / 2 - midBox), 2); // centred
    EXPECT_GE(boxes[2].right, kBox.right - 3); // right
    // The same glyphs must be equally wide at both ends of the box; a narrower result would mean
    // that one side was clipped.
    EXPECT_EQ(boxes[0].right - boxes[0].left, boxes[2].right - boxes[2].left); // same text
}

TEST(ValueDisplayText, ShadowIsTheTextInShadowColourOnePixelRightAndDown)
{
    ValueDisplay plain(kBox, nullptr, 0);
    ValueDisplay shadowed(kBox, nullptr, StyleShadowText);
    for (ValueDisplay* d : {&plain, &shadowed}) {
        d->setFont(fontArial9); // drawn without anti-aliasing here, so the ink is exact
        d->setValue(0.5f);
    }
    const PixelReader a = render(plain);
    const PixelReader b = render(shadowed);
    int32_t white = 0, red = 0;
    // Starting one pixel in keeps the look at the upper left neighbour within the box. For the
    // first row and column that neighbour is the outline, which is black by default and so does
    // not count as ink.
    for (int32_t y = kBox.top + 1; y < kBox.bottom; ++y)
        for (int32_t x = kBox.left + 1; x < kBox.right; ++x) {
            // Text lies over shadow and shadow over background. If the plain drawing has white at
            // 20,12, the shadowed one needs red at 21,13, unless 21,13 is itself part of the text.
            Colour expected = colourBlack;
            if (!sameRgb(a.at(x, y), colourBlack))
                expected = a.at(x, y);
            else if (sameRgb(a.at(x - 1, y - 1), colourWhite))
                expected = colourRed;
            ASSERT_TRUE(sameRgb(b.at(x, y), expected))
                << x << "," << y << " is " << describe(b.at(x, y)) << ", expected " << describe(expected);
            white += sameRgb(expected, colourWhite);
            red += sameRgb(expected, colourRed);
        }
    // Two blank drawings would satisfy the loop above, so a minimum amount of both colours is
    // required.
    EXPECT_GT(white, 10);
    EXPECT_GT(red, 10);
}

TEST(ValueDisplayText, HideTextDrawsTheBackgroundOnly)
{
    ValueDisplay display(kBox, nullptr, StyleHideText);
    display.setBackColour(colourGreen);
    display.setFrameColour(colourMagenta);
    // Gives the display a text it would show if the style did not hide it.
    display.setValue(0.5f);
    const PixelReader shown = render(display);
    EXPECT_EQ(shown.countNot(inside(kBox), colourGreen), 0);
    // The outline is still drawn when the text is hidden; one corner stands for it.
    EXPECT_TRUE(sameRgb(shown.at(kBox.left, kBox.top), colourMagenta));
    EXPECT_FALSE(display.isDirty());
}

TEST(ValueDisplayText, OpaqueTextFillsItsCellsWithTheFillColour)
{
    // Over a picture no fill colour is set, so opaque cells show the canvas's black.
    Bitmap* picture = new Bitmap(art::kPicture);
    // At 60 x 20 the box is smaller than the picture, so the picture covers it fully and black can
    // come only from the text cells.
    const Rect box{0, 2, 60, 22};
    for (bool textTransparent : {true, false}) {
        SCOPED_TRACE(textTransparent);
        ValueDisplay display(box, picture, 0);
        display.setTextTransparency(textTransparent);
        display.setFontColour(colourYellow);
        const PixelReader shown = render(display, "0.50");
        // Checks both directions at once: no black pixel with transparent text, at least one with
        // opaque text.
        EXPECT_EQ(shown.countOf(box, colourBlack) > 0, !textTransparent);
        EXPECT_GT(shown.countOf(box, colourYellow), 0);
    }
    // Gives up the test's own reference once the displays, which live inside the loop, are gone.
    picture->release();
}

TEST(ValueDisplayBackground, PictureIsDrawnFromTheBackOffset)
{
    Bitmap* picture = new Bitmap(art::kPicture);
    // With the larger offset the box needs 35 x 27 pixels of the picture, still inside its bounds.
    const Rect box{10, 8, 40, 28};
    struct Case {
        bool transparent;
        Point offset;
    };
    for (const Case& k : {Case{false, {5, 7}}, Case{false, {0, 0}}, Case{true, {0, 0}}}) {
        SCOPED_TRACE(testing::Message() << "transparent " << k.transparent << " offset " << k.offset.x);
        ValueDisplay display(box, picture, StyleHideText);
        Point offset = k.offset;
        display.setBackOffset(offset);
        display.setTransparent(k.transparent);
        display.setBackColour(colourGreen); // must not show: the picture replaces the fill
        const PixelReader shown = render(display);
        for (int32_t y = 0; y < kSurfaceH; ++y)
            for (int32_t x = 0; x < kSurfaceW; ++x) {
                Colour expected = kSentinel;
                // The picture covers the box without its right and bottom edges and has no outline
                // around it, while a plain fill does reach those edges.
                if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) {
                    // With offset 5,7 the box corner at 10,8 shows picture pixel 5,7, and the last
                    // pixel at 39,27 shows 34,26.
                    expected = art::picture(x - box.left + k.offset.x, y - box.top + k.offset.y);
                    // Key-coloured pixels are left out in transparent mode, so what was on the
                    // surface before remains visible there.
                    if (k.transparent && art::isKey(expected))
                        expected = kSentinel;
                }
                ASSERT_TRUE(sameRgb(shown.at(x, y), expected))
                    << x << "," << y << " is " << describe(shown.at(x, y)) << ", expected " << describe(expected);
            }
    }
    picture->release();
}

TEST(ValueDisplayBackground, DrawTextPictureReplacesTheBackgroundPicture)
{
    Bitmap* picture = new Bitmap(art::kPicture);
    Bitmap* other = new Bitmap(art::kTrack);
    ValueDisplay display(kBox, picture, StyleHideText);
    // The text only serves to reach drawText, which accepts a picture; the style keeps it hidden.
    const PixelReader shown = render(display, "x", other);
    EXPECT_TRUE(sameRgb(shown.at(kBox.left + 9, kBox.top + 3), art::track(9, 3)));
    picture->release();
    other->release();
}

TEST(ValueDisplayBackground, FillWithOutlineWhenThereIsNoPicture)
{
    ValueDisplay display(kBox, nullptr, StyleHideText);
    display.setBackColour(colourBlue);
    display.setFrameColour(colourYellow);
    const PixelReader shown = render(display);
    expectUntouchedOutside(shown, kBox);
    // Runs up to and including right and bottom, because the outline lies on column 74 and row 30.
    for (int32_t y = kBox.top; y <= kBox.bottom; ++y)
        for (int32_t x = kBox.left; x <= kBox.right; ++x) {
            const bool border = x == kBox.left || x == kBox.right || y == kBox.top || y == kBox.bottom;
            ASSERT_TRUE(sameRgb(shown.at(x, y), border ? colourYellow : colourBlue)) << x << "," << y;
        }
}

TEST(ValueDisplayBackground, EdgeBitsReplaceTheOutlineWithTwoColours)
{
    struct Case {
        const char* name;
        int32_t style;
        bool transparent;
        Colour topLeft, bottomRight;
    };
    const Case cases[] = {
        {"back top-left", StyleEdgesBackTopLeft, false, colourBlue, colourYellow},
        {"frame top-left", StyleEdgesFrameTopLeft, false, colourYellow, colourBlue},
        {"both: back top-left decides", StyleEdgesBackTopLeft | StyleEdgesFrameTopLeft, false, colourBlue,
         colourYellow},
        {"transparent: edges only", StyleEdgesFrameTopLeft, true, colourYellow, colourBlue},
    };
    const int32_t l = kBox.left, t = kBox.top, r = kBox.right, b = kBox.bottom;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Hiding the text leaves only fill and edges, so each pixel of the box can be predicted.
        ValueDisplay display(kBox, nullptr, k.style | StyleHideText);
        display.setTransparent(k.transparent);
        display.setBackColour(colourBlue);
        display.setFrameColour(colourYellow);
        const PixelReader shown = render(display);
        expectUntouchedOutside(shown, kBox);
        // A transparent display skips the fill but still draws its edges, so the sentinel remains
        // in the middle.
        const Colour interior = k.transparent ? kSentinel : colourBlue;
        for (int32_t y = t; y <= b; ++y)
            for (int32_t x = l; x <= r; ++x) {
                // Lines leave out their end points: the first colour owns the left
                // column and the top row, the second the rest of the right and bottom.
                Colour expected = interior;
                // Testing left and top first settles the shared corners: 74,8 and 10,30 take the
                // first colour, and only 74,30 takes the second.
                if (x == l || y == t)
                    expected = k.topLeft;
                else if (x == r || y == b)
                    expected = k.bottomRight;
                ASSERT_TRUE(sameRgb(shown.at(x, y), expected))
                    << x << "," << y << " is " << describe(shown.at(x, y)) << ", expected " << describe(expected);
            }
    }
}

TEST(ValueDisplayStyle, NeverDrawStartsCleanDrawsNothingAndStillMakesTheText)
{
    resetCalls();
    ValueDisplay display(kBox, nullptr, StyleNeverDraw);
    display.setValueToText(writeCallbackText);
    // Installing a callback does not mark the display either, so it is still clean at this point.
    EXPECT_FALSE(display.isDirty());
    display.setValue(0.3f);
    EXPECT_TRUE(display.isDirty());
    const PixelReader shown = render(display);
    EXPECT_EQ(shown.countNot(Rect{0, 0, kSurfaceW, kSurfaceH}, kSentinel), 0);
    // The callback ran although no pixel changed, so a callback with side effects can rely on
    // being called under this style.
    EXPECT_EQ(textCalls, 1);
    EXPECT_FALSE(display.isDirty());
    // The display is clean now and the callback still runs again: drawing does not depend on the
    // dirty flag.
    render(display);
    EXPECT_EQ(textCalls, 2);
}

TEST(ValueDisplayStyle, SettersMarkDirtyOnlyWhenWhatIsDrawnChanges)
{
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, so they convert to a plain function pointer.
        void (*apply)(ValueDisplay&);
        bool dirty;
    };
    // The rows marked as the same repeat the defaults of a new display: Arial 12, white text,
    // black background and frame, red shadow, centred, no style bits. Changing a default means
    // changing its row here.
    const Case cases[] = {
        {"font same", [](ValueDisplay& d) { d.setFont(fontArial12); }, false},
        {"font other", [](ValueDisplay& d) { d.setFont(fontArial18); }, true},
        {"font colour spare only",
         [](ValueDisplay& d) {
             // Only the spare byte differs from the default white, and a difference there alone is
             // not visible.
             d.setFontColour(Colour{255, 255, 255, 9});
         },
         false},
        {"font colour other",
         [](ValueDisplay& d) {
             // One step in one channel is the smallest visible difference and must already count.
             d.setFontColour(Colour{255, 255, 254, 0});
         },
         true},
        {"back colour spare only",
         [](ValueDisplay& d) {
             d.setBackColour(Colour{0, 0, 0, 1});
         },
         false},
        {"back colour other", [](ValueDisplay& d) { d.setBackColour(colourRed); }, true},
        {"frame colour spare only",
         [](ValueDisplay& d) {
             d.setFrameColour(Colour{0, 0, 0, 200});
         },
         false},
        {"frame colour other",
         [](ValueDisplay& d) {
             d.setFrameColour(Colour{0, 1, 0, 0});
         },
         true},
        {"shadow colour spare only",
         [](ValueDisplay& d) {
             d.setShadowColour(Colour{255, 0, 0, 5});
         },
         false},
        {"shadow colour other", [](ValueDisplay& d) { d.setShadowColour(colourGreen); }, true},
        {"alignment same", [](ValueDisplay& d) { d.setAlignment(alignCentre); }, false},
        {"alignment other", [](ValueDisplay& d) { d.setAlignment(alignRight); }, true},
        {"style same", [](ValueDisplay& d) { d.setStyle(0); }, false},
        {"style other", [](ValueDisplay& d) { d.setStyle(StyleShadowText); }, true},
        {"font style same", [](ValueDisplay& d) { d.setFontStyle(0); }, false},
        {"font style other", [](ValueDisplay& d) { d.setFontStyle(textBold); }, true},
        {"back offset",
         [](ValueDisplay& d) {
             // This row and the ones below it expect no dirty mark, although these settings can
             // alter the next drawing. A caller who wants them shown at once has to request the
             // redraw.
             Point p{3, 4};
             d.setBackOffset(p);
         },
         false},
        {"text transparency", [](ValueDisplay& d) { d.setTextTransparency(false); }, false},
        {"callback", [](ValueDisplay& d) { d.setValueToText(writeCallbackText); }, false},
        {"callback with data", [](ValueDisplay& d) { d.setValueToTextWithData(writeUserText, nullptr); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ValueDisplay display(kBox, nullptr, 0);
        // Clears whatever state construction left, so the flag read below comes from the one
        // setter under test.
        display.setDirty(false);
        k.apply(display);
        EXPECT_EQ(display.isDirty(), k.dirty);
    }
}

// Complements the table above: a setter that sees no visible change must still store the colour
// and not return early.
TEST(ValueDisplayStyle, ColourSettersStoreTheSpareByteToo)
{
    ValueDisplay display(kBox, nullptr, 0);
    display.setFontColour(Colour{255, 255, 255, 9});
    display.setBackColour(Colour{0, 0, 0, 1});
    EXPECT_EQ(display.getFontColour().spare, 9);
    EXPECT_EQ(display.getBackColour().spare, 1);
}

TEST(ValueDisplayStyle, IsBuiltWithoutListenerAndIgnoresTheMouseAndWheel)
{
    ValueDisplay display(kBox, nullptr, 0);
    EXPECT_EQ(display.getListener(), nullptr);
    EXPECT_EQ(display.getTag(), 0);
    EXPECT_EQ(display.getFont(), fontArial12);
    EXPECT_EQ(display.getAlignment(), alignCentre);
    EXPECT_TRUE(display.isTextTransparent());
    MemorySurface surface(4, 4, kSentinel);
    Canvas canvas(nullptr, surface.dc(), nullptr);
    // Lies inside the box, so the display ignores the mouse by its own choice and not because the
    // pointer missed it.
    Point where{20, 20};
    display.mouseDown(&canvas, where);
    EXPECT_FALSE(display.wheelTurned(&canvas, where, 1.0f));
    EXPECT_EQ(display.getValue(), 0.0f);
}

} // namespace
