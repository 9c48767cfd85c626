// Canvas lines, outlines and fills against real GDI, read back pixel by pixel,
// and what a canvas leaves in a device context that it does not own.
#include "gui/Canvas.h"

#include "fixtures/win/MemorySurface.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>
#include <utility>

namespace {

// Draws on a small memory surface through a canvas and compares the pixels, or the objects
// selected in the surface's device context, with what is expected. For shapes, addLine, outlineOf
// and insideOf build the expected pixels as a set of coordinates, and expectExactly checks the
// whole surface against that set, so stray paint fails as well as missing paint. The state tests
// read the context through GDI itself. Several put the canvas in an inner block, because its
// destructor is what restores the context and deletes the canvas's own objects.
constexpr Colour kPaper{7, 7, 7, 0};
// Paper, ink and fill differ from one another and from the white pen and black brush of a fresh
// canvas, so painting with a colour that was never set shows up as a wrong pixel.
constexpr Colour kInk{200, 40, 10, 0};
constexpr Colour kFill{30, 160, 90, 0};

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// GDI's rule for a cosmetic pen: a line paints its start and every pixel up to,
// not including, its end.
void addLine(PixelSet& set, Point from, Point to)
{
    // Each step is -1, 0 or 1 per axis, so the loop reaches its end only for horizontal, vertical
    // and 45 degree lines; any other slope would pass the end point and keep going. Equal points
    // add nothing.
    const int32_t dx = (to.x > from.x) - (to.x < from.x);
    const int32_t dy = (to.y > from.y) - (to.y < from.y);
    for (Point p = from; p.x != to.x || p.y != to.y; p.x += dx, p.y += dy)
        set.insert({p.x, p.y});
}

PixelSet outlineOf(Rect r)
{
    // Each side omits its end, but the next side starts there, so the corners are covered. {10,
    // 10, 20, 15} gives 10 + 5 + 10 + 5 = 30 pixels, reaching x 20 and y 15. When a side has no
    // length, the two opposite lines overlap and the set merges them: {5, 5, 5, 12} gives the 8
    // pixels from y 5 to y 12.
    PixelSet set;
    addLine(set, {r.left, r.top}, {r.right, r.top});
    addLine(set, {r.right, r.top}, {r.right, r.bottom});
    addLine(set, {r.right, r.bottom}, {r.left, r.bottom});
    addLine(set, {r.left, r.bottom}, {r.left, r.top});
    return set;
}

PixelSet insideOf(Rect r)
{
    // Only pixels strictly between the edges count: {10, 10, 20, 15} gives x 11 to 19 and y 11 to
    // 14, which is 36 pixels. With a width or height of 1 or less the loops never insert anything.
    PixelSet set;
    for (int32_t y = r.top + 1; y <= r.bottom - 1; ++y)
        for (int32_t x = r.left + 1; x <= r.right - 1; ++x)
            set.insert({x, y});
    return set;
}

// Every pixel of the surface is ink where expected and paper elsewhere.
void expectExactly(const MemorySurface& surface, const PixelSet& painted, Colour ink)
{
    const PixelReader pixels = surface.read();
    // Every mismatch is counted, but only the first five get a message of their own, which keeps a
    // badly wrong surface readable in the log.
    int32_t wrong = 0;
    for (int32_t y = 0; y < surface.height(); ++y)
        for (int32_t x = 0; x < surface.width(); ++x) {
            // Only coordinates on the surface are looked up, so expected pixels with negative
            // coordinates, as in the case off the top left, are ignored without any clipping.
            const Colour want = painted.count({x, y}) ? ink : kPaper;
            if (!pixels.at(x, y).sameRgb(want) && ++wrong <= 5)
                ADD_FAILURE() << "(" << x << "," << y << ") is " << PixelReader::describe(pixels.at(x, y)) << ", want "
                              << PixelReader::describe(want);
        }
    EXPECT_EQ(wrong, 0);
}

struct RectCase {
    const char* name;
    Rect r;
};

// Both the frame and the fill test run through this table, so a case added here must hold for
// outlineOf and insideOf alike.
const RectCase kRectCases[] = {
    {"10 x 5", {10, 10, 20, 15}},   {"0 x 0", {5, 5, 5, 5}},
    {"1 x 1", {5, 5, 6, 6}},        {"0 wide", {5, 5, 5, 12}},
    {"1 wide", {5, 5, 6, 12}},      {"0 high", {5, 5, 12, 5}},
    {"1 high", {5, 5, 12, 6}},      {"2 x 2", {3, 4, 5, 6}},
    {"reversed", {20, 20, 10, 12}}, {"off the top left", {-3, -2, 4, 6}},
};

} // namespace

TEST(CanvasShapes, FrameRectPaintsAllFourEdgesIncludingRightAndBottom)
{
    for (const RectCase& c : kRectCases) {
        SCOPED_TRACE(c.name);
        MemorySurface surface(32, 32, kPaper);
        {
            Canvas canvas(nullptr, surface.dc(), nullptr);
            canvas.setPenColour(kInk);
            canvas.frameRect(c.r);
        }
        expectExactly(surface, outlineOf(c.r), kInk);
    }
}

TEST(CanvasShapes, FillRectPaintsExactlyTheInsideOfTheOutline)
{
    for (const RectCase& c : kRectCases) {
        SCOPED_TRACE(c.name);
        MemorySurface surface(32, 32, kPaper);
        {
            Canvas canvas(nullptr, surface.dc(), nullptr);
            // The pen gets a colour other than the fill's, so a border drawn by fillRect would be
            // caught as wrong pixels.
            canvas.setPenColour(kInk);
            canvas.setFillColour(kFill);
            canvas.fillRect(c.r);
        }
        // Reversed and thin rectangles have no inside.
        expectExactly(surface, c.r.right > c.r.left && c.r.bottom > c.r.top ? insideOf(c.r) : PixelSet{}, kFill);
    }
}

TEST(CanvasShapes, FillThenFrameCoverTheWholeRectangleWithoutOverlapGaps)
{
    MemorySurface surface(32, 32, kPaper);
    Canvas canvas(nullptr, surface.dc(), nullptr);
    canvas.setPenColour(kFill);
    canvas.setFillColour(kFill);
    canvas.fillRect(Rect{2, 3, 20, 25});
    canvas.frameRect(Rect{2, 3, 20, 25});
    const PixelReader pixels = surface.read();
    // The outline of {2, 3, 20, 25} spans x 2 to 20 and y 3 to 25, so it needs a counting
    // rectangle that ends at 21 and 26. The inside has 17 * 21 = 357 pixels and the outline 80,
    // together 19 * 23 = 437.
    EXPECT_EQ(pixels.countOf(Rect{2, 3, 21, 26}, kFill), 19 * 23);
    // The same count over the whole surface shows that nothing outside the rectangle was painted.
    EXPECT_EQ(pixels.countNot(Rect{0, 0, 32, 32}, kPaper), 19 * 23);
}

TEST(CanvasShapes, LineToLeavesItsEndPointUnpaintedAndMovesOn)
{
    const struct {
        Point from, to;
    } lines[] = {{{2, 3}, {12, 3}}, {{12, 20}, {12, 4}}, {{3, 6}, {13, 16}}, {{20, 2}, {8, 2}}};
    for (const auto& line : lines) {
        SCOPED_TRACE(testing::Message() << "(" << line.from.x << "," << line.from.y << ") to (" << line.to.x << ","
                                        << line.to.y << ")");
        MemorySurface surface(32, 32, kPaper);
        Canvas canvas(nullptr, surface.dc(), nullptr);
        canvas.setPenColour(kInk);
        canvas.moveTo(line.from);
        canvas.lineTo(line.to);
        PixelSet painted;
        addLine(painted, line.from, line.to);
        expectExactly(surface, painted, kInk);
        // The end point is the new current position: a one-pixel step paints it.
        canvas.lineTo(Point{line.to.x + 1, line.to.y});
        EXPECT_TRUE(surface.read().at(line.to.x, line.to.y).sameRgb(kInk));
    }
}

TEST(CanvasShapes, TheSpareByteNeverReachesGdi)
{
    // In a COLORREF a high byte of 1 marks a palette index and 2 a palette-relative colour, so a
    // spare byte passed on to GDI could change how the other three bytes are read.
    for (const uint8_t spare : {uint8_t{1}, uint8_t{2}, uint8_t{0x80}, uint8_t{0xFF}}) {
        SCOPED_TRACE(testing::Message() << "spare " << int{spare});
        MemorySurface plain(24, 24, kPaper);
        MemorySurface spared(24, 24, kPaper);
        // Both surfaces get the same drawing and differ only in the spare byte, so comparing them
        // needs no stored image.
        for (const auto& [surface, extra] : {std::pair{&plain, uint8_t{0}}, std::pair{&spared, spare}}) {
            Canvas canvas(nullptr, surface->dc(), nullptr);
            canvas.setPenColour(Colour{200, 40, 10, extra});
            canvas.setFillColour(Colour{30, 160, 90, extra});
            canvas.setTextColour(Colour{250, 250, 0, extra});
            canvas.frameRect(Rect{1, 1, 22, 10});
            canvas.fillRect(Rect{1, 1, 22, 10});
            canvas.selectFont(fontArial18, 0, textBold);
            canvas.drawTextLine("II", Rect{1, 11, 23, 23}, true, alignLeft);
        }
        EXPECT_EQ(plain.read().firstDifference(spared.read()), "");
        const PixelReader pixels = spared.read();
        // The frame covers x 1 to 22 and y 1 to 10, which leaves an inside of 20 by 8 pixels; the
        // top edge alone is 22 pixels long. These counts make sure that the two equal surfaces are
        // not both blank.
        EXPECT_EQ(pixels.countOf(Rect{2, 2, 22, 10}, kFill), 20 * 8);
        EXPECT_EQ(pixels.countOf(Rect{1, 1, 23, 2}, kInk), 22);
        EXPECT_GT(pixels.countOf(Rect{1, 11, 23, 23}, Colour{250, 250, 0, 0}), 0);
    }
}

TEST(CanvasShapes, ADottedPatternLeavesGapsAndSurvivesAColourChange)
{
    MemorySurface surface(64, 8, kPaper);
    Canvas canvas(nullptr, surface.dc(), nullptr);
    // The pattern is set before the colour, so a setPenColour that went back to a solid pen would
    // fill the gaps. The later change to lineSolid checks the reverse, that the colour outlives a
    // new pattern.
    canvas.setLinePattern(lineDotted);
    canvas.setPenColour(kInk);
    canvas.moveTo(Point{0, 2});
    canvas.lineTo(Point{60, 2});
    canvas.setLinePattern(lineSolid);
    canvas.moveTo(Point{0, 5});
    canvas.lineTo(Point{60, 5});
    const PixelReader pixels = surface.read();
    const int32_t dotted = pixels.countOf(Rect{0, 2, 60, 3}, kInk);
    // The bounds are loose because the exact dot and gap lengths are left to GDI; 60 painted
    // pixels would mean a solid line.
    EXPECT_GT(dotted, 10);
    EXPECT_LT(dotted, 50);
    EXPECT_EQ(pixels.countOf(Rect{0, 5, 60, 6}, kInk), 60);
}

TEST(CanvasState, AFreshCanvasSelectsAWhiteOnePixelPenABlackBrushAndTransparentText)
{
    MemorySurface surface(8, 8, kPaper);
    // The mode is made opaque first, so that finding it transparent afterwards is the doing of the
    // canvas.
    SetBkMode(surface.dc(), OPAQUE);
    Canvas canvas(nullptr, surface.dc(), nullptr);
    LOGPEN pen{};
    ASSERT_EQ(GetObjectA(GetCurrentObject(surface.dc(), OBJ_PEN), sizeof pen, &pen), int{sizeof pen});
    EXPECT_EQ(pen.lopnStyle, UINT{PS_SOLID});
    EXPECT_EQ(pen.lopnWidth.x, 1);
    EXPECT_EQ(pen.lopnColor, RGB(255, 255, 255));
    LOGBRUSH brush{};
    ASSERT_EQ(GetObjectA(GetCurrentObject(surface.dc(), OBJ_BRUSH), sizeof brush, &brush), int{sizeof brush});
    EXPECT_EQ(brush.lbStyle, UINT{BS_SOLID});
    EXPECT_EQ(brush.lbColor, RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(surface.dc()), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(surface.dc()), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(surface.dc()), TRANSPARENT);
    // The context's own font until selectFont.
    EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_FONT), GetStockObject(SYSTEM_FONT));
}

TEST(CanvasState, SetFillColourAlsoSetsTheBackgroundColour)
{
    MemorySurface surface(8, 8, kPaper);
    Canvas canvas(nullptr, surface.dc(), nullptr);
    canvas.setFillColour(kFill);
    // The background colour is what GDI puts behind opaque text, so the fill colour also decides
    // the colour of a text cell.
    EXPECT_EQ(GetBkColor(surface.dc()), kFill.gdiValue());
    canvas.setTextColour(kInk);
    EXPECT_EQ(GetTextColor(surface.dc()), kInk.gdiValue());
}

TEST(CanvasState, FillRectPutsTheCanvasPenBack)
{
    MemorySurface surface(8, 8, kPaper);
    Canvas canvas(nullptr, surface.dc(), nullptr);
    canvas.setPenColour(kInk);
    // The handle itself is compared, not the pen's attributes. A different pen left selected here
    // would change the lines drawn after a fill.
    HGDIOBJ pen = GetCurrentObject(surface.dc(), OBJ_PEN);
    canvas.fillRect(Rect{0, 0, 6, 6});
    EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_PEN), pen);
}

namespace {

// Plain copies of handles, which own nothing: they may outlive the objects, and the tests use that
// to ask whether an object still exists.
struct FoundObjects {
    HGDIOBJ brush, pen, font;
};

FoundObjects selectedIn(HDC dc)
{
    return {GetCurrentObject(dc, OBJ_BRUSH), GetCurrentObject(dc, OBJ_PEN), GetCurrentObject(dc, OBJ_FONT)};
}

} // namespace

TEST(CanvasState, ACanvasRestoresWhatItFoundAndDeletesWhatItMade)
{
    MemorySurface surface(40, 20, kPaper);
    HBRUSH hostBrush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN hostPen = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
    HFONT hostFont = CreateFontA(-10, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(surface.dc(), hostBrush);
    SelectObject(surface.dc(), hostPen);
    SelectObject(surface.dc(), hostFont);

    // Declared outside the block because the handles are checked after the canvas is gone.
    std::vector<HGDIOBJ> made;
    {
        Canvas canvas(nullptr, surface.dc(), nullptr);
        const FoundObjects first = selectedIn(surface.dc());
        canvas.setPenColour(kInk);
        canvas.setFillColour(kFill);
        canvas.selectFont(fontArial14, 0, 0);
        const FoundObjects second = selectedIn(surface.dc());
        canvas.selectFont(fontArial9, 0, textItalic);
        canvas.setLinePattern(lineDotted);
        canvas.fillRect(Rect{0, 0, 30, 10});
        canvas.drawTextLine("x", Rect{0, 0, 40, 20}, true, alignCentre);
        const FoundObjects last = selectedIn(surface.dc());
        // first.font is left out on purpose: before selectFont the context still holds the host's
        // font, which has to survive the canvas.
        made = {first.brush, first.pen, second.brush, second.pen, second.font, last.brush, last.pen, last.font};
        // Replaced objects are gone at once, not at the end.
        EXPECT_EQ(GetObjectType(first.pen), 0u);
        // GetObjectType returns 0 for a handle that no longer names an object.
        EXPECT_EQ(GetObjectType(second.font), 0u);
    }
    const FoundObjects after = selectedIn(surface.dc());
    EXPECT_EQ(after.brush, hostBrush);
    EXPECT_EQ(after.pen, hostPen);
    EXPECT_EQ(after.font, hostFont);
    for (HGDIOBJ object : made)
        EXPECT_EQ(GetObjectType(object), 0u) << "a canvas object outlived the canvas";
    EXPECT_EQ(GetObjectType(hostBrush), DWORD{OBJ_BRUSH});
    EXPECT_EQ(GetObjectType(hostPen), DWORD{OBJ_PEN});
    EXPECT_EQ(GetObjectType(hostFont), DWORD{OBJ_FONT});

    // GDI does not delete a pen or brush while it is selected in a context, so stock objects take
    // the places of the host's before the deletes.
    SelectObject(surface.dc(), GetStockObject(WHITE_BRUSH));
    SelectObject(surface.dc(), GetStockObject(BLACK_PEN));
    SelectObject(surface.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(hostBrush);
    DeleteObject(hostPen);
    DeleteObject(hostFont);
}

TEST(CanvasState, ACanvasDestroyedAtOnceLeavesTheContextsObjectsSelected)
{
    MemorySurface surface(8, 8, kPaper);
    const FoundObjects before = selectedIn(surface.dc());
    FoundObjects during{};
    {
        Canvas canvas(nullptr, surface.dc(), nullptr);
        during = selectedIn(surface.dc());
    }
    const FoundObjects after = selectedIn(surface.dc());
    EXPECT_EQ(after.brush, before.brush);
    EXPECT_EQ(after.pen, before.pen);
    EXPECT_EQ(after.font, before.font);
    // Without this check the test would also pass for a canvas that never selected a brush of its
    // own. The font is not compared this way, since no font is made before selectFont.
    EXPECT_NE(during.brush, before.brush);
    EXPECT_EQ(GetObjectType(during.brush), 0u);
    EXPECT_EQ(GetObjectType(during.pen), 0u);
}

TEST(CanvasState, ACanvasWithoutDeviceContextDoesNothingHarmful)
{
    // The calls are expected merely to return; with a null context there is no surface on which to
    // check a result.
    Canvas canvas(nullptr, nullptr, nullptr);
    canvas.setPenColour(kInk);
    canvas.setFillColour(kFill);
    canvas.selectFont(fontArial18, 0, textBold);
    canvas.moveTo(Point{1, 1});
    canvas.lineTo(Point{5, 5});
    canvas.frameRect(Rect{0, 0, 10, 10});
    canvas.fillRect(Rect{0, 0, 10, 10});
    canvas.drawTextLine("nothing", Rect{0, 0, 50, 20}, true, alignRight);
    canvas.drawTextLine(nullptr, Rect{0, 0, 50, 20}, false, alignLeft);
    EXPECT_EQ(canvas.getDeviceContext(), nullptr);
}
