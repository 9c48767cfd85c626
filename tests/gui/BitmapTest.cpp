// Bitmap: loading from this program's resources, reference counting, and the
// opaque and masked draws, read back pixel by pixel on memory and window DCs.
#include "gui/Bitmap.h"
#include "gui/Canvas.h"

#include "GuiArt.h"
#include "fixtures/win/ChildWindow.h"
#include "fixtures/win/MemorySurface.h"
#include "module/ModuleInstance.h"
#include "tools/flickhost/window/HostWindow.h"

#include <gtest/gtest.h>

namespace {

// Never white, and different in every pixel, so a shifted or missing copy shows.
Colour paper(int32_t x, int32_t y) { return Colour{static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 7), 33, 0}; }

// A Bitmap held for one test; released however the test ends.
class Held {
public:
    // Takes over the one reference a new Bitmap starts with, so no retain is needed.
    explicit Held(int32_t id) : bitmap(new Bitmap(id)) {}
    // Released rather than deleted, so a reference still held elsewhere would keep the bitmap
    // alive.
    ~Held() { bitmap->release(); }
    Bitmap* operator->() const { return bitmap; }
    Bitmap* get() const { return bitmap; }

private:
    Bitmap* bitmap;
};

// Wraps the caller's DC in a new Canvas for each draw. The DC stays the caller's, which goes on to
// read it or draw on it again.
void drawOnto(HDC dc, Bitmap* bitmap, Rect destination, Point source, bool masked)
{
    Canvas canvas(nullptr, dc, nullptr);
    // Odd canvas colours must not leak into the copies.
    canvas.setFillColour(Colour{12, 200, 99, 0});
    // GDI turns the bits of a monochrome source into the destination DC's text and background
    // colours, so a draw through a one-bit mask is exactly where such a leak would show.
    canvas.setTextColour(Colour{250, 3, 140, 0});
    if (masked)
        bitmap->drawMasked(&canvas, destination, source);
    else
        bitmap->draw(&canvas, destination, source);
}

// Inside the destination the picture from source (leaving out the key when
// masked); elsewhere, and under the key, what was there.
int32_t countWrong(const PixelReader& pixels, const art::Picture& picture, Rect destination, Point source, bool masked,
                   Colour (*under)(int32_t, int32_t))
{
    // Walks the whole surface, not just the destination, so a stray write outside the block counts
    // as wrong too. Parts of the destination beyond the surface are never visited.
    int32_t wrong = 0;
    const Rect& area = pixels.area();
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) {
            // The background function counts from the area's own top left corner, whereas x and y
            // are canvas coordinates.
            Colour want = under(x - area.left, y - area.top);
            // Right and bottom are exclusive here, so an empty or reversed destination contains no
            // pixel at all.
            const bool inside = x >= destination.left && x < destination.right && y >= destination.top &&
                                y < destination.bottom;
            if (inside) {
                // For destination {10, 5, 30, 20} and source {7, 3}, canvas pixel (12, 9) must
                // show picture pixel (9, 7).
                const Colour image = picture.pixel(x - destination.left + source.x, y - destination.top + source.y);
                if (!masked || !art::isKey(image))
                    want = image;
            }
            // Each mismatch raises the count, but only the first three are described, so a wholly
            // wrong draw does not flood the log.
            if (!pixels.at(x, y).sameRgb(want) && ++wrong <= 3)
                ADD_FAILURE() << "(" << x << "," << y << ") is " << PixelReader::describe(pixels.at(x, y)) << ", want "
                              << PixelReader::describe(want);
        }
    return wrong;
}

// A destination on the canvas and the picture pixel that belongs at its top left corner.
struct DrawCase {
    const char* name;
    Rect destination;
    Point source;
};

// The tests that use this table draw on 80 by 60 pixels, which leaves a margin even around the
// whole 64 by 48 image. The third case takes 20 by 10 pixels from (44, 38) and so ends exactly at
// the picture's corner (64, 48). In the last, canvas pixel (0, 0) shows picture pixel (5, 4).
const DrawCase kDrawCases[] = {
    {"whole image", {0, 0, 64, 48}, {0, 0}},
    {"a block from inside", {10, 5, 30, 20}, {7, 3}},
    {"the bottom right corner with the near-whites", {40, 30, 60, 40}, {44, 38}},
    {"one pixel", {70, 50, 71, 51}, {3, 0}},
    {"partly off the canvas", {-5, -4, 20, 20}, {0, 0}},
};

} // namespace

TEST(BitmapLoad, OnlyTheLow16BitsOfTheIdCount)
{
    // All four share the low word 128. 128 - 65536, for example, is 0xFFFF0080 in 32 bits. The
    // loaded picture must be the same each time, while getResourceId still gives the full number
    // back.
    for (const int32_t id : {128, 128 + 65536, 128 - 65536, 128 + 0x7FFF0000}) {
        SCOPED_TRACE(id);
        Held bitmap(id);
        EXPECT_EQ(bitmap->getResourceId(), id);
        EXPECT_EQ(bitmap->getWidth(), art::kPicture.width);
        EXPECT_EQ(bitmap->getHeight(), art::kPicture.height);
        MemorySurface surface(64, 48, colourBlack);
        drawOnto(surface.dc(), bitmap.get(), Rect{0, 0, 64, 48}, Point{0, 0}, false);
        EXPECT_EQ(countWrong(surface.read(), art::kPicture, Rect{0, 0, 64, 48}, Point{0, 0}, false, paper), 0);
    }
}

TEST(BitmapLoad, AnUnknownIdGivesAnEmptyBitmapThatDrawsNothing)
{
    // 65536 has a low word of 0, and the last id has the low word of kMissingId, so cutting off
    // the high bits must not turn either into a picture.
    for (const int32_t id : {art::kMissingId, 0, 65536, -1, 65536 + art::kMissingId}) {
        SCOPED_TRACE(id);
        Bitmap* bitmap = new Bitmap(id);
        EXPECT_EQ(bitmap->getWidth(), 0);
        EXPECT_EQ(bitmap->getHeight(), 0);
        EXPECT_EQ(bitmap->getImage(), nullptr);
        MemorySurface surface(32, 32, colourBlack);
        surface.fillWith(paper);
        drawOnto(surface.dc(), bitmap, Rect{0, 0, 32, 32}, Point{0, 0}, false);
        drawOnto(surface.dc(), bitmap, Rect{0, 0, 32, 32}, Point{0, 0}, true);
        // Even the masked draw above must not have built a mask, as there is no image to build it
        // from.
        EXPECT_EQ(bitmap->getMask(), nullptr);
        // Painted the same way but never drawn on, this surface is what the other one must still
        // look like.
        MemorySurface untouched(32, 32, colourBlack);
        untouched.fillWith(paper);
        EXPECT_EQ(surface.read().firstDifference(untouched.read()), "");
        bitmap->release();
    }
}

TEST(BitmapCount, RetainThenTwoReleasesFreesOnTheSecond)
{
    Bitmap* bitmap = new Bitmap(art::kPicture.id);
    EXPECT_EQ(bitmap->getRefCount(), 1);
    MemorySurface surface(64, 48, colourBlack);
    // The masked draw makes the bitmap build its mask, so there are two GDI objects whose freeing
    // can be watched.
    drawOnto(surface.dc(), bitmap, Rect{0, 0, 64, 48}, Point{0, 0}, true);
    // Both handles are saved now, because the object cannot be asked for them after the last
    // release. GetObjectType gives 0 for a handle that is no longer valid.
    const HBITMAP image = bitmap->getImage();
    const HBITMAP mask = bitmap->getMask();
    ASSERT_NE(mask, nullptr);
    bitmap->retain();
    EXPECT_EQ(bitmap->getRefCount(), 2);
    bitmap->release();
    EXPECT_EQ(bitmap->getRefCount(), 1);
    EXPECT_EQ(GetObjectType(image), DWORD{OBJ_BITMAP});
    EXPECT_EQ(GetObjectType(mask), DWORD{OBJ_BITMAP});
    // Wiped so that what the earlier masked draw left behind cannot pass for this draw's output.
    // It shows the bitmap is still usable after the first of the two releases.
    surface.fill(colourBlack);
    drawOnto(surface.dc(), bitmap, Rect{0, 0, 64, 48}, Point{0, 0}, false);
    EXPECT_EQ(countWrong(surface.read(), art::kPicture, Rect{0, 0, 64, 48}, Point{0, 0}, false, paper), 0);
    bitmap->release();
    // Freed with its image and mask; the pointer is not touched again.
    EXPECT_EQ(GetObjectType(image), 0u);
    EXPECT_EQ(GetObjectType(mask), 0u);
}

TEST(BitmapDraw, DrawCopiesOnlyTheDestinationsBlockFromTheSource)
{
    Held bitmap(art::kPicture.id);
    for (const DrawCase& c : kDrawCases) {
        SCOPED_TRACE(c.name);
        // A new surface for each case keeps one block from covering a mistake in the next. The
        // bitmap itself is shared.
        MemorySurface surface(80, 60, colourBlack);
        surface.fillWith(paper);
        drawOnto(surface.dc(), bitmap.get(), c.destination, c.source, false);
        EXPECT_EQ(countWrong(surface.read(), art::kPicture, c.destination, c.source, false, paper), 0);
    }
}

TEST(BitmapDraw, DrawMaskedLeavesOutExactlyTheKeyColour)
{
    Held bitmap(art::kPicture.id);
    for (const DrawCase& c : kDrawCases) {
        SCOPED_TRACE(c.name);
        MemorySurface surface(80, 60, colourBlack);
        surface.fillWith(paper);
        drawOnto(surface.dc(), bitmap.get(), c.destination, c.source, true);
        // The near-white pixels of the corner case must appear: only an exact match with the key
        // is left out, not a similar colour.
        EXPECT_EQ(countWrong(surface.read(), art::kPicture, c.destination, c.source, true, paper), 0);
    }
}

TEST(BitmapDraw, EmptyAndReversedDestinationsDrawNothing)
{
    Held bitmap(art::kPicture.id);
    // No width, no height, and both directions reversed.
    for (const Rect destination : {Rect{10, 10, 10, 30}, Rect{10, 10, 30, 10}, Rect{30, 30, 10, 10}}) {
        for (const bool masked : {false, true}) {
            MemorySurface surface(64, 48, colourBlack);
            surface.fillWith(paper);
            drawOnto(surface.dc(), bitmap.get(), destination, Point{5, 5}, masked);
            // The empty rectangle tells countWrong that nothing was drawn, so each pixel has to be
            // paper still.
            EXPECT_EQ(countWrong(surface.read(), art::kPicture, Rect{}, Point{}, masked, paper), 0);
        }
    }
}

TEST(BitmapDraw, AnAllKeyImageLeavesTheCanvasUnchanged)
{
    Held bitmap(art::kAllWhite.id);
    MemorySurface surface(40, 30, colourBlack);
    surface.fillWith(paper);
    drawOnto(surface.dc(), bitmap.get(), Rect{3, 4, 23, 16}, Point{0, 0}, true);
    // The second block starts inside the image, at (6, 2), so a masked draw with a source offset
    // is covered as well.
    drawOnto(surface.dc(), bitmap.get(), Rect{25, 20, 30, 25}, Point{6, 2}, true);
    MemorySurface untouched(40, 30, colourBlack);
    untouched.fillWith(paper);
    EXPECT_EQ(surface.read().firstDifference(untouched.read()), "");
}

TEST(BitmapDraw, AnImageWithoutTheKeyDrawsMaskedAsOpaque)
{
    Held bitmap(art::kNoWhite.id);
    for (const DrawCase& c : {DrawCase{"whole", {2, 3, 42, 33}, {0, 0}}, DrawCase{"part", {10, 10, 25, 18}, {20, 9}}}) {
        SCOPED_TRACE(c.name);
        MemorySurface opaque(48, 40, colourBlack), masked(48, 40, colourBlack);
        opaque.fillWith(paper);
        masked.fillWith(paper);
        drawOnto(opaque.dc(), bitmap.get(), c.destination, c.source, false);
        drawOnto(masked.dc(), bitmap.get(), c.destination, c.source, true);
        // This compares the two draws with each other, which would also pass if both were wrong in
        // the same way. The next check ties the result to the picture itself.
        EXPECT_EQ(masked.read().firstDifference(opaque.read()), "");
        EXPECT_EQ(countWrong(masked.read(), art::kNoWhite, c.destination, c.source, false, paper), 0);
    }
}

TEST(BitmapDraw, AMaskedDrawLeavesTheImageAsItWas)
{
    Held bitmap(art::kPicture.id);
    MemorySurface surface(64, 48, colourBlack);
    drawOnto(surface.dc(), bitmap.get(), Rect{0, 0, 64, 48}, Point{0, 0}, true);
    // The first masked draw had to build the mask; this one finds it ready and takes another
    // block, so both paths run before the image is checked.
    drawOnto(surface.dc(), bitmap.get(), Rect{5, 5, 20, 20}, Point{30, 20}, true);
    // The opaque draw shows the full picture, white included.
    surface.fill(colourBlack);
    drawOnto(surface.dc(), bitmap.get(), Rect{0, 0, 64, 48}, Point{0, 0}, false);
    EXPECT_EQ(countWrong(surface.read(), art::kPicture, Rect{0, 0, 64, 48}, Point{0, 0}, false, paper), 0);
}

TEST(BitmapMask, TheMaskIsBuiltOnceAndReusedOnAnyCanvas)
{
    Held bitmap(art::kPicture.id);
    EXPECT_EQ(bitmap->getMask(), nullptr);
    MemorySurface first(64, 48, colourBlack), second(64, 48, colourBlack);
    // A draw without a canvas must simply return, and must not build a mask either.
    bitmap->draw(nullptr, Rect{0, 0, 64, 48}, Point{});
    drawOnto(first.dc(), bitmap.get(), Rect{0, 0, 64, 48}, Point{0, 0}, false);
    EXPECT_EQ(bitmap->getMask(), nullptr) << "an opaque draw needs no mask";
    drawOnto(first.dc(), bitmap.get(), Rect{0, 0, 64, 48}, Point{0, 0}, true);
    const HBITMAP mask = bitmap->getMask();
    ASSERT_NE(mask, nullptr);
    // The mask is one bit per pixel and as large as the whole image, so one mask serves a block
    // from anywhere in it.
    BITMAP header{};
    GetObjectA(mask, sizeof header, &header);
    EXPECT_EQ(header.bmBitsPixel, 1);
    EXPECT_EQ(header.bmWidth, 64);
    EXPECT_EQ(header.bmHeight, 48);
    second.fillWith(paper);
    drawOnto(second.dc(), bitmap.get(), Rect{0, 0, 64, 48}, Point{0, 0}, true);
    // The same handle on a different DC shows that the mask belongs to the bitmap and not to the
    // canvas it was first drawn on.
    EXPECT_EQ(bitmap->getMask(), mask);
    EXPECT_EQ(countWrong(second.read(), art::kPicture, Rect{0, 0, 64, 48}, Point{0, 0}, true, paper), 0);
}

namespace {

// The mask's bits as white (1) and black (0), read through a memory DC.
PixelReader readMask(HBITMAP mask, int32_t width, int32_t height)
{
    // A new memory DC has black text on a white background, which is how a monochrome bitmap's 0
    // and 1 bits come to read as black and white.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, mask);
    PixelReader bits(dc, Rect{0, 0, width, height});
    // The mask is taken out again before the DC goes, since a bitmap can be selected into only one
    // DC at a time and the caller still has to delete it.
    SelectObject(dc, previous);
    DeleteDC(dc);
    return bits;
}

} // namespace

TEST(BitmapMask, BuildMaskSetsABitExactlyWhereTheImageHasTheKey)
{
    Held bitmap(art::kPicture.id);
    HDC screen = GetDC(nullptr);
    // The picture's own white, and one colour that only pixel (5, 6) has.
    for (const Colour key : {colourTransparentKey, art::picture(5, 6)}) {
        SCOPED_TRACE(PixelReader::describe(key));
        // The key is an argument, so the second round proves that the mask follows the colour
        // passed in and is not tied to white. With that key a single bit, at (5, 6), may be set.
        HBITMAP mask = buildMask(screen, bitmap->getImage(), key);
        ASSERT_NE(mask, nullptr);
        const PixelReader bits = readMask(mask, 64, 48);
        int32_t wrong = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                wrong += !bits.at(x, y).sameRgb(art::picture(x, y).sameRgb(key) ? colourWhite : colourBlack);
        EXPECT_EQ(wrong, 0);
        // buildMask hands the mask to its caller, unlike the one a Bitmap keeps and frees itself.
        DeleteObject(mask);
    }
    ReleaseDC(nullptr, screen);
    // With no image there is nothing to mask, and the result is null.
    EXPECT_EQ(buildMask(nullptr, nullptr, colourTransparentKey), nullptr);
}

TEST(BitmapDraw, MaskedDrawOnAWindowLeavesOutTheKey)
{
    HostWindow host(100, 100, 200, 220);
    ASSERT_TRUE(host) << host.failure();
    ChildWindow child(host.get(), Rect{0, 0, 200, 220});
    ASSERT_TRUE(child);
    // Lets the new windows handle their waiting messages before the draw, so that their background
    // is in place first.
    HostWindow::pump();
    Held handle(art::kHandle.id);
    const Rect destination{20, 10, 65, 199};
    HDC dc = GetDC(child.get());
    drawOnto(dc, handle.get(), destination, Point{0, 0}, true);
    // Read through the same DC before it is given back. The reader is used after that, so it must
    // already hold the pixels.
    const PixelReader pixels(dc, Rect{0, 0, 200, 220});
    ReleaseDC(child.get(), dc);
    // The child window is black under the key.
    EXPECT_EQ(countWrong(pixels, art::kHandle, destination, Point{0, 0}, true,
                         [](int32_t, int32_t) { return colourBlack; }),
              0);
}

TEST(BitmapLoad, WithoutAModuleHandleNothingLoadsNotEvenTheSystemsBitmaps)
{
    // The module handle is shared by the whole program. It is put back right after the
    // constructor, before any check, so that later tests can load their pictures.
    const HINSTANCE own = moduleInstance;
    moduleInstance = nullptr;
    // 32754 is the system's close-box bitmap, which LoadBitmap(NULL, ...) would give.
    Bitmap* bitmap = new Bitmap(32754);
    moduleInstance = own;
    // The object itself exists and has to be released, although nothing was loaded into it.
    EXPECT_EQ(bitmap->getImage(), nullptr);
    EXPECT_EQ(bitmap->getWidth(), 0);
    EXPECT_EQ(bitmap->getHeight(), 0);
    bitmap->release();
}
