// Fonts and one line of text: the logical font that selectFont makes, read back
// with GetObject, and where drawTextLine puts its ink. Wine substitutes fonts
// (Arial is Liberation Sans here), so text is checked against GDI's own TextOut
// of the same font, and by regions, never against stored glyph images.
#include "gui/Canvas.h"

#include "fixtures/win/MemorySurface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Checks fonts by reading the selected logical font back, and text by finding where its ink
// landed. For placement, Reference draws the same string with TextOut at a known origin,
// textOrigin works out how far the canvas's ink is shifted from it, and the test compares the
// resulting origin with plain alignment arithmetic. Clipping and opaque cells are checked by the
// bounds and counts of coloured pixels. Measurements with GetTextExtentPoint32A need the canvas's
// font selected first, so they are made while a canvas is alive.
constexpr Colour kPaper{7, 7, 7, 0};
constexpr Colour kText{250, 220, 0, 0};
constexpr Colour kFill{30, 90, 160, 0};

// GetObjectA reports the attributes that were asked for, not those of the font that GDI finds to
// match them, so the result does not depend on substitution. The structure starts zeroed, so a
// failed read shows as a height of 0.
LOGFONTA selectedFont(HDC dc)
{
    LOGFONTA font{};
    GetObjectA(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
    return font;
}

} // namespace

TEST(CanvasFont, SelectFontMakesTheLogicalFontOfTheTable)
{
    // defaultSize is the height used when the caller passes size 0, and alwaysBold marks a font
    // that is bold even when the style does not ask for it.
    struct Row {
        int32_t id;
        int32_t defaultSize;
        bool alwaysBold;
        const char* face;
        BYTE pitchAndFamily;
    };
    const BYTE swiss = VARIABLE_PITCH | FF_SWISS;
    const Row rows[] = {
        {0, 12, true, "Arial", swiss},
        {1, 18, false, "Arial", swiss},
        {2, 14, false, "Arial", swiss},
        {3, 12, false, "Arial", swiss},
        {4, 11, false, "Arial", swiss},
        {5, 10, false, "Arial", swiss},
        {6, 9, false, "Arial", swiss},
        {7, 13, false, "Symbol", DEFAULT_PITCH | FF_DECORATIVE},
        // Numbers outside the table mean font 0.
        {-1, 12, true, "Arial", swiss},
        {8, 12, true, "Arial", swiss},
        {1000, 12, true, "Arial", swiss},
    };
    // One canvas serves all 11 * 2 * 4 = 88 combinations, so a style or size left over from the
    // previous selectFont would be noticed.
    MemorySurface surface(4, 4, kPaper);
    Canvas canvas(nullptr, surface.dc(), nullptr);
    for (const Row& row : rows)
        for (const int32_t size : {0, 20})
            for (const int32_t style :
                 {0, int32_t{textBold}, textItalic | textUnderline, textBold | textItalic | textUnderline}) {
                SCOPED_TRACE(testing::Message() << "id " << row.id << " size " << size << " style " << style);
                // The cast lets numbers through that no enumerator names, which the last three
                // rows need.
                canvas.selectFont(static_cast<FontId>(row.id), size, style);
                const LOGFONTA font = selectedFont(surface.dc());
                // The height is the negated size: font 6 gives -9 for size 0 and -20 for size 20.
                EXPECT_EQ(font.lfHeight, -(size ? size : row.defaultSize));
                EXPECT_EQ(font.lfWidth, 0);
                // The conditional applies to the whole of the or, so font 0 is expected bold even
                // with style 0.
                EXPECT_EQ(font.lfWeight, (style & textBold) || row.alwaysBold ? FW_BOLD : FW_NORMAL);
                // The field must hold exactly 1, not the style bit itself.
                EXPECT_EQ(font.lfItalic, (style & textItalic) ? 1 : 0);
                EXPECT_EQ(font.lfUnderline, (style & textUnderline) ? 1 : 0);
                EXPECT_EQ(font.lfStrikeOut, 0);
                EXPECT_STREQ(font.lfFaceName, row.face);
                EXPECT_EQ(font.lfPitchAndFamily, row.pitchAndFamily);
                EXPECT_EQ(font.lfCharSet, ANSI_CHARSET);
                EXPECT_EQ(font.lfClipPrecision, CLIP_STROKE_PRECIS);
                EXPECT_EQ(font.lfOutPrecision, OUT_STRING_PRECIS);
                EXPECT_EQ(font.lfQuality, DEFAULT_QUALITY);
            }
}

TEST(CanvasFont, OddSizesGiveADefinedHeight)
{
    MemorySurface surface(4, 4, kPaper);
    Canvas canvas(nullptr, surface.dc(), nullptr);
    // The size is negated whatever its sign, so -15 becomes 15. INT32_MIN has no positive
    // counterpart in 32 bits and is expected to give INT32_MAX instead of overflowing.
    const struct {
        int32_t size;
        LONG height;
    } cases[] = {{-15, 15}, {1, -1}, {INT32_MAX, -INT32_MAX}, {INT32_MIN, INT32_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        canvas.selectFont(fontArial12, c.size, 0);
        EXPECT_EQ(selectedFont(surface.dc()).lfHeight, c.height);
    }
}

TEST(CanvasFont, TheSelectedFontIsRealisedAtTheAskedCharacterHeight)
{
    MemorySurface surface(4, 4, kPaper);
    Canvas canvas(nullptr, surface.dc(), nullptr);
    for (const int32_t size : {9, 12, 18, 30}) {
        SCOPED_TRACE(size);
        canvas.selectFont(fontArial12, size, textBold);
        // Text metrics describe the font actually in use, unlike the logical font read back above,
        // so this shows that the size has a real effect. For size 12, a difference of 11 to 13
        // passes.
        TEXTMETRICA metrics{};
        ASSERT_TRUE(GetTextMetricsA(surface.dc(), &metrics));
        // A negative height asks for the em height: cell minus internal leading
        // (Wine rounds its scaled metrics, so within a pixel).
        EXPECT_LE(std::abs(metrics.tmHeight - metrics.tmInternalLeading - size), 1);
        EXPECT_EQ(metrics.tmWeight, FW_BOLD);
    }
}

namespace {

// Draws text with GDI's TextOut at a known origin in the font that the canvas
// call selects, for comparison with drawTextLine.
struct Reference {
    static constexpr int32_t kX = 12;
    static constexpr int32_t kY = 6;
    MemorySurface surface;
    SIZE extent{};

    // The canvas serves only to select the font and text colour and dies with the constructor; the
    // pixels stay in surface. The extent must be measured after selectFont, or it would belong to
    // the context's former font.
    Reference(int32_t width, int32_t height, const char* text) : surface(width, height, kPaper)
    {
        Canvas canvas(nullptr, surface.dc(), nullptr);
        canvas.selectFont(fontArial12, 0, 0);
        canvas.setTextColour(kText);
        const int length = static_cast<int>(std::strlen(text));
        GetTextExtentPoint32A(surface.dc(), text, length, &extent);
        TextOutA(surface.dc(), kX, kY, text, length);
    }
};

// Where drawTextLine put the text's origin, found by matching its ink with the
// reference's; fails unless the two inks are the same pixels, shifted.
Point textOrigin(const PixelReader& drawn, const PixelReader& reference)
{
    const Rect ink = drawn.inkBounds(kPaper);
    const Rect referenceInk = reference.inkBounds(kPaper);
    // Both inks start at the same distance from their own origins, so the difference of their
    // bounds is the difference of the origins. If the reference's ink starts at x 14 and the drawn
    // ink at x 13, the shift is -1 and the origin is 12 - 1 = 11.
    const Point shift{ink.left - referenceInk.left, ink.top - referenceInk.top};
    int32_t wrong = 0;
    for (int32_t y = 0; y < drawn.area().bottom; ++y)
        for (int32_t x = 0; x < drawn.area().right; ++x) {
            const int32_t rx = x - shift.x, ry = y - shift.y;
            // A pixel that maps outside the reference surface has nothing to be compared with and
            // must be paper.
            const bool inside = rx >= 0 && ry >= 0 && rx < reference.area().right && ry < reference.area().bottom;
            const Colour want = inside ? reference.at(rx, ry) : kPaper;
            wrong += !drawn.at(x, y).sameRgb(want);
        }
    EXPECT_EQ(wrong, 0) << "the ink is not the reference text";
    return Point{Reference::kX + shift.x, Reference::kY + shift.y};
}

} // namespace

TEST(CanvasText, DrawTextLinePlacesTheWholeTextByAlignment)
{
    const char* text = "Flick & 0.50 dB";
    // The text has to fit into these 120 by 26 pixels, since clipped ink would not match the
    // reference.
    const Rect r{10, 4, 130, 30};
    Reference reference(150, 40, text);
    // The space left over is halved with integer division, so an odd remainder can round either
    // way; that is why centred positions are allowed to be one pixel off.
    const int32_t centredX = (r.left + r.right - reference.extent.cx) / 2;
    const int32_t centredY = (r.top + r.bottom - reference.extent.cy) / 2;
    // slack is the permitted error in x. The values 3, -1 and 99 name no alignment and are
    // expected to behave like alignLeft.
    const struct {
        int32_t align;
        int32_t x;
        int32_t slack;
    } cases[] = {
        // Left aligned text starts one pixel in from the left edge.
        {alignLeft, r.left + 1, 0}, {alignCentre, centredX, 1}, {alignRight, r.right - reference.extent.cx, 0},
        {3, r.left + 1, 0},         {-1, r.left + 1, 0},        {99, r.left + 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "align " << c.align);
        MemorySurface surface(150, 40, kPaper);
        {
            Canvas canvas(nullptr, surface.dc(), nullptr);
            canvas.selectFont(fontArial12, 0, 0);
            canvas.setTextColour(kText);
            canvas.drawTextLine(text, r, false, static_cast<TextAlign>(c.align));
        }
        // The ampersand is drawn as itself: the ink is the reference's, prefix and all.
        const Point origin = textOrigin(surface.read(), reference.surface.read());
        EXPECT_LE(std::abs(origin.x - c.x), c.slack) << "x " << origin.x << ", want " << c.x;
        EXPECT_LE(std::abs(origin.y - centredY), 1) << "y " << origin.y << ", want " << centredY;
    }
}

TEST(CanvasText, NoTextDrawsNothing)
{
    MemorySurface surface(60, 20, kPaper);
    {
        Canvas canvas(nullptr, surface.dc(), nullptr);
        // With a fill colour set and opaque text asked for, even an empty background cell would
        // leave visible pixels.
        canvas.setFillColour(kFill);
        canvas.drawTextLine(nullptr, Rect{0, 0, 60, 20}, true, alignCentre);
        canvas.drawTextLine("", Rect{0, 0, 60, 20}, true, alignLeft);
        EXPECT_EQ(GetBkMode(surface.dc()), TRANSPARENT);
    }
    EXPECT_EQ(surface.read().countNot(Rect{0, 0, 60, 20}, kPaper), 0);
}

TEST(CanvasText, TextIsClippedToItsRectangle)
{
    // The rectangle is 40 by 14 pixels, too narrow for sixteen bold capitals and lower than the
    // font's height of 18, so both directions have something to cut off.
    const Rect r{20, 8, 60, 22};
    for (const TextAlign align : {alignLeft, alignCentre, alignRight}) {
        SCOPED_TRACE(testing::Message() << "align " << align);
        MemorySurface surface(100, 30, kPaper);
        {
            Canvas canvas(nullptr, surface.dc(), nullptr);
            canvas.selectFont(fontArial18, 0, textBold);
            canvas.setTextColour(kText);
            canvas.setFillColour(kFill);
            canvas.drawTextLine("WWWWWWWWWWWWWWWW", r, true, align);
        }
        const PixelReader pixels = surface.read();
        // The bounds take in whatever is not paper, so the opaque background has to stay inside
        // the rectangle too, not just the letters.
        const Rect ink = pixels.inkBounds(kPaper);
        EXPECT_GE(ink.left, r.left);
        EXPECT_GE(ink.top, r.top);
        EXPECT_LE(ink.right, r.right);
        EXPECT_LE(ink.bottom, r.bottom);
        // Some pixels in the text colour must remain, so that a call which drew only the
        // background does not pass.
        EXPECT_GT(pixels.countOf(r, kText), 0);
    }
}

TEST(CanvasText, OpaqueTextFillsItsCellWithTheFillColourAndTransparentTextDoesNot)
{
    const char* text = "0.50 dB";
    const Rect r{4, 4, 120, 36};
    for (const bool opaque : {true, false}) {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        MemorySurface surface(130, 40, kPaper);
        SIZE extent{};
        {
            Canvas canvas(nullptr, surface.dc(), nullptr);
            canvas.selectFont(fontArial14, 0, 0);
            canvas.setTextColour(kText);
            canvas.setFillColour(kFill);
            // 7 is the length of the text, which is measured here in the same font that
            // drawTextLine will use.
            GetTextExtentPoint32A(surface.dc(), text, 7, &extent);
            // Whatever the mode was, the call leaves it transparent.
            SetBkMode(surface.dc(), OPAQUE);
            canvas.drawTextLine(text, r, opaque, alignCentre);
            EXPECT_EQ(GetBkMode(surface.dc()), TRANSPARENT);
        }
        const PixelReader pixels = surface.read();
        // Counted over the whole surface, so that transparent text must leave no fill colour
        // anywhere.
        const int32_t filled = pixels.countOf(Rect{0, 0, 130, 40}, kFill);
        if (!opaque) {
            EXPECT_EQ(filled, 0);
            continue;
        }
        // The cell is one block of fill and ink, and nothing else changed.
        const Rect cell = pixels.inkBounds(kPaper);
        // The filled block is as large as the text's extent, not as the rectangle passed in, which
        // is 116 by 32.
        EXPECT_EQ(cell.width(), extent.cx);
        EXPECT_EQ(cell.height(), extent.cy);
        // A count equal to the cell's full area means that no paper shows through between the
        // letters.
        EXPECT_EQ(pixels.countNot(cell, kPaper), extent.cx * extent.cy);
        // The strokes cover less than half of the cell, so most of it must be in the fill colour.
        EXPECT_GT(filled, extent.cx * extent.cy / 2);
    }
}
