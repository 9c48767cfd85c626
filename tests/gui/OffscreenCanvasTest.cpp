// OffscreenCanvas: its starting picture, partial copies, what its memory DC
// starts with, and a Frame's real window as the source of its bitmap format.
#include "gui/OffscreenCanvas.h"

#include "gui/Bitmap.h"
#include "gui/Frame.h"

#include "GuiArt.h"
#include "fixtures/win/MemorySurface.h"
#include "tools/flickhost/window/HostWindow.h"

#include <gtest/gtest.h>

namespace {

// Red steps with x and green with y, so no two pixels of the surfaces used here share a colour and
// a shifted or stray copy shows up. Green wraps at row 52 (260 becomes 4) but does not repeat
// within 256 rows.
Colour paper(int32_t x, int32_t y) { return Colour{static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5), 66, 0}; }

// Pixels inside block that are not c, and pixels outside it that changed.
void expectBlockOn(const PixelReader& pixels, Rect block, Colour (*inside)(int32_t, int32_t))
{
    int32_t wrong = 0;
    for (int32_t y = 0; y < pixels.area().bottom; ++y)
        for (int32_t x = 0; x < pixels.area().right; ++x) {
            // Right and bottom are exclusive, and inside gets coordinates counted from the block's
            // own corner: with a block at (5, 6), surface pixel (5, 6) asks for inside(0, 0).
            const bool in = x >= block.left && x < block.right && y >= block.top && y < block.bottom;
            const Colour want = in ? inside(x - block.left, y - block.top) : paper(x, y);
            // Every mismatch is counted, because ++wrong runs whenever the colours differ, but
            // only the first three are printed.
            if (!pixels.at(x, y).sameRgb(want) && ++wrong <= 3)
                ADD_FAILURE() << "(" << x << "," << y << ") is " << PixelReader::describe(pixels.at(x, y)) << ", want "
                              << PixelReader::describe(want);
        }
    EXPECT_EQ(wrong, 0);
}

// Carries the loop's colour into the lambda below, which must capture nothing to convert to the
// plain function pointer that expectBlockOn takes. Set it before each check.
Colour expectedBackground;

} // namespace

TEST(OffscreenCanvas, ItStartsAsOneBlockOfTheBackgroundColourEdgesIncluded)
{
    for (const Colour background : {colourBlack, colourGrey, Colour{1, 2, 3, 0}, colourWhite, Colour{9, 8, 7, 0xFF}}) {
        SCOPED_TRACE(PixelReader::describe(background));
        expectedBackground = background;
        MemorySurface surface(70, 200, colourBlack);
        surface.fillWith(paper);
        {
            Canvas window(nullptr, surface.dc(), nullptr);
            OffscreenCanvas offscreen(nullptr, 45, 189, background);
            // The target is exactly 45 x 189, the full offscreen size, so the outermost rows and
            // columns are compared as well.
            offscreen.copyTo(&window, Rect{10, 5, 55, 194}, Point{0, 0});
        }
        expectBlockOn(surface.read(), Rect{10, 5, 55, 194}, [](int32_t, int32_t) { return expectedBackground; });
    }
}

TEST(OffscreenCanvas, CopyToWithASmallerRectangleCopiesOnlyThatBlockFromTheSource)
{
    Bitmap* picture = new Bitmap(art::kPicture.id);
    MemorySurface surface(60, 40, colourBlack);
    surface.fillWith(paper);
    {
        Canvas window(nullptr, surface.dc(), nullptr);
        OffscreenCanvas offscreen(nullptr, 64, 48, colourBlack);
        picture->draw(&offscreen, Rect{0, 0, 64, 48}, Point{0, 0});
        // A 20 x 10 block read from (7, 3): surface pixel (5, 6) gets picture(7, 3), and the last
        // one, (24, 15), gets picture(26, 12).
        offscreen.copyTo(&window, Rect{5, 6, 25, 16}, Point{7, 3});
        // Empty and reversed rectangles copy nothing.
        offscreen.copyTo(&window, Rect{30, 20, 30, 35}, Point{0, 0});
        offscreen.copyTo(&window, Rect{50, 30, 40, 20}, Point{0, 0});
        // A null target has to be accepted without a crash.
        offscreen.copyTo(nullptr, Rect{0, 0, 10, 10}, Point{0, 0});
    }
    picture->release();
    expectBlockOn(surface.read(), Rect{5, 6, 25, 16}, [](int32_t x, int32_t y) { return art::picture(x + 7, y + 3); });
}

TEST(OffscreenCanvas, AMaskedHandleComposesOverItsBackground)
{
    Bitmap* handle = new Bitmap(art::kHandle.id);
    MemorySurface surface(60, 200, colourBlack);
    surface.fillWith(paper);
    {
        Canvas window(nullptr, surface.dc(), nullptr);
        OffscreenCanvas offscreen(nullptr, 45, 189, colourGrey);
        handle->drawMasked(&offscreen, Rect{0, 0, 45, 189}, Point{0, 0});
        offscreen.copyTo(&window, Rect{5, 5, 50, 194}, Point{0, 0});
    }
    handle->release();
    expectBlockOn(surface.read(), Rect{5, 5, 50, 194}, [](int32_t x, int32_t y) {
        // Where the art holds the key colour, the offscreen's grey must show, not the paper of the
        // surface beneath: copyTo brings the whole block across, background included.
        const Colour c = art::handle(x, y);
        return art::isKey(c) ? colourGrey : c;
    });
}

TEST(OffscreenCanvas, ItsMemoryContextKeepsTheSystemDefaultsUntilTextIsDrawn)
{
    const Colour background{40, 50, 60, 0};
    OffscreenCanvas offscreen(nullptr, 45, 189, background);
    HDC dc = offscreen.getDeviceContext();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), DWORD{OBJ_MEMDC});
    EXPECT_EQ(offscreen.getWindow(), nullptr);
    // These defaults have to be read before drawTextLine, which switches the background mode to
    // transparent, as the last check shows.
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetBkColor(dc), background.gdiValue());
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), offscreen.getMemoryBitmap());
    BITMAP header{};
    GetObjectA(offscreen.getMemoryBitmap(), sizeof header, &header);
    EXPECT_EQ(header.bmWidth, 45);
    EXPECT_EQ(header.bmHeight, 189);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(header.bmBitsPixel, GetDeviceCaps(screen, BITSPIXEL)) << "never the monochrome of a bare memory DC";
    ReleaseDC(nullptr, screen);
    offscreen.drawTextLine("1", Rect{0, 0, 45, 20}, true, alignCentre);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
}

TEST(OffscreenCanvas, DestructionDeletesTheContextTheBitmapAndTheCanvasObjects)
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ brush = nullptr, pen = nullptr, font = nullptr;
    {
        OffscreenCanvas offscreen(nullptr, 45, 189, colourBlack);
        // Without this the context would still hold the stock system font, which outlives the
        // canvas and would fail the check at the end.
        offscreen.selectFont(fontArial11, 0, 0);
        dc = offscreen.getDeviceContext();
        bitmap = offscreen.getMemoryBitmap();
        brush = GetCurrentObject(dc, OBJ_BRUSH);
        pen = GetCurrentObject(dc, OBJ_PEN);
        font = GetCurrentObject(dc, OBJ_FONT);
    }
    // GetObjectType returns 0 for a handle that is no longer valid. The handles were noted while
    // the canvas lived, and no GDI object is made in between that could reuse their values.
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(dc), static_cast<HGDIOBJ>(bitmap), brush, pen, font})
        EXPECT_EQ(GetObjectType(object), 0u);
}

TEST(OffscreenCanvas, OddSizesGiveACanvasThatDrawsHarmlessly)
{
    for (const auto& size : {POINT{0, 0}, POINT{0, 10}, POINT{-5, 10}, POINT{10, -5}}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        MemorySurface surface(20, 20, colourBlack);
        surface.fillWith(paper);
        {
            Canvas window(nullptr, surface.dc(), nullptr);
            OffscreenCanvas offscreen(nullptr, size.x, size.y, colourWhite);
            // Drawing goes to the odd-sized canvas only and is not copied, so the surface must
            // keep its paper.
            offscreen.fillRect(Rect{0, 0, 5, 5});
            offscreen.drawTextLine("x", Rect{0, 0, 5, 5}, true, alignLeft);
        }
        // An empty block has no inside, so all 400 pixels are compared with paper.
        expectBlockOn(surface.read(), Rect{}, paper);
    }
}

TEST(OffscreenCanvas, ForARealFrameItMatchesTheFramesWindowAndCopiesOntoIt)
{
    HostWindow host(100, 100, 417, 403);
    ASSERT_TRUE(host) << host.failure();
    Frame* frame = new Frame(Rect{0, 0, 417, 403}, host.get(), nullptr);
    ASSERT_NE(frame->getWindow(), nullptr);
    HostWindow::pump();
    HDC dc = GetDC(frame->getWindow());
    {
        // Both canvases end with this scope, before the window's device context that they draw
        // through is released.
        Canvas window(frame, dc, frame->getWindow());
        OffscreenCanvas offscreen(frame, 45, 189, colourBlack);
        EXPECT_EQ(offscreen.getFrame(), frame);
        BITMAP header{};
        GetObjectA(offscreen.getMemoryBitmap(), sizeof header, &header);
        EXPECT_EQ(header.bmBitsPixel, GetDeviceCaps(dc, BITSPIXEL));
        offscreen.setFillColour(colourRed);
        offscreen.fillRect(Rect{9, 19, 20, 40});
        offscreen.copyTo(&window, Rect{100, 50, 145, 239}, Point{0, 0});
    }
    // The pixels are read before ReleaseDC, while the device context is still valid.
    const PixelReader pixels(dc, Rect{100, 50, 145, 239});
    ReleaseDC(frame->getWindow(), dc);
    // fillRect leaves out the left column and top row of its rectangle: {9, 19, 20, 40} paints x
    // 10..19 and y 20..39, which the copy to (100, 50) moves to x 110..119 and y 70..89. The black
    // count below proves that the remaining pixels of the block kept the background.
    EXPECT_EQ(pixels.countOf(Rect{110, 70, 120, 90}, colourRed), 10 * 20);
    EXPECT_EQ(pixels.countOf(pixels.area(), colourBlack), 45 * 189 - 10 * 20);
    frame->release();
}
