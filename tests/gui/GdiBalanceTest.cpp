// Ten thousand canvases, offscreen canvases and masked draws, with the drawing
// layer built to count every GDI object and device context that it holds, and
// Wine's own handle table counted beside (its GetGuiResources reports nothing).
// Whatever a cycle takes, it gives back.
#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/win32/GdiCounter.h"
#include "gui/OffscreenCanvas.h"

#include "GuiArt.h"
#include "fixtures/win/LiveResources.h"
#include "fixtures/win/MemorySurface.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr int kCycles = 10000;

// Our own counts, and every live handle of Wine's GDI table (whose low word is
// the slot; GetGuiResources answers 0 there), which also sees what bypasses them.
struct Holding {
    std::array<int32_t, GdiCounter::kindCount> counted;
    int32_t tableHandles;
};

// The first use of the display and of fonts makes objects that the system
// keeps for good; they must be there before a count starts.
void warmUp()
{
    MemorySurface surface(64, 48, colourBlack);
    Canvas canvas(nullptr, surface.dc(), nullptr);
    canvas.selectFont(fontArial12Bold, 0, 0);
    canvas.drawTextLine("0", Rect{0, 0, 64, 48}, true, alignLeft);
    OffscreenCanvas offscreen(nullptr, 4, 4, colourBlack);
    Bitmap* picture = new Bitmap(art::kPicture.id);
    picture->drawMasked(&canvas, Rect{0, 0, 64, 48}, Point{0, 0});
    picture->release();
}

Holding held()
{
    return {{GdiCounter::live(GdiCounter::object), GdiCounter::live(GdiCounter::memoryContext),
             GdiCounter::live(GdiCounter::windowContext)},
            liveGdiObjects()};
}

void expectSameHolding(const Holding& before)
{
    const Holding now = held();
    EXPECT_EQ(now.counted[GdiCounter::object], before.counted[GdiCounter::object]) << "GDI objects";
    EXPECT_EQ(now.counted[GdiCounter::memoryContext], before.counted[GdiCounter::memoryContext]) << "memory DCs";
    EXPECT_EQ(now.counted[GdiCounter::windowContext], before.counted[GdiCounter::windowContext]) << "window DCs";
    EXPECT_EQ(now.tableHandles, before.tableHandles) << "handles in the GDI table";
}

} // namespace

TEST(GdiBalance, TheCountingBuildCountsWhatItHolds)
{
    warmUp();
    ASSERT_TRUE(GdiCounter::enabled);
    const auto before = held();
    {
        OffscreenCanvas offscreen(nullptr, 10, 10, colourBlack);
        // A brush, a pen and the memory bitmap, in one memory DC.
        const Holding during = held();
        EXPECT_EQ(during.counted[GdiCounter::object], before.counted[GdiCounter::object] + 3);
        EXPECT_EQ(during.counted[GdiCounter::memoryContext], before.counted[GdiCounter::memoryContext] + 1);
        EXPECT_EQ(during.counted[GdiCounter::windowContext], before.counted[GdiCounter::windowContext]);
        // The table sees the same four, so a leak would show there too.
        EXPECT_EQ(during.tableHandles, before.tableHandles + 4);
    }
    expectSameHolding(before);
}

TEST(GdiBalance, TenThousandCanvasesGiveBackEverything)
{
    warmUp();
    MemorySurface surface(60, 40, colourBlack);
    const auto before = held();
    for (int i = 0; i < kCycles; ++i) {
        Canvas canvas(nullptr, surface.dc(), nullptr);
        canvas.setPenColour(Colour{static_cast<uint8_t>(i), 1, 2, 0});
        canvas.setLinePattern(i % 2 ? lineDotted : lineSolid);
        canvas.setFillColour(colourGrey);
        canvas.selectFont(static_cast<FontId>(i % 9), 0, i % 8);
        canvas.selectFont(fontArial12Bold, 0, 0);
        canvas.frameRect(Rect{1, 1, 50, 30});
        canvas.fillRect(Rect{1, 1, 50, 30});
        canvas.drawTextLine("0.50 dB", Rect{1, 1, 50, 30}, i % 2 == 0, alignCentre);
    }
    expectSameHolding(before);
    // What the surface had selected is still there: nothing was left behind.
    EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    // A canvas without a device context holds nothing afterwards either.
    for (int i = 0; i < 100; ++i) {
        Canvas canvas(nullptr, nullptr, nullptr);
        canvas.setPenColour(colourRed);
        canvas.selectFont(fontArial9, 0, 0);
    }
    expectSameHolding(before);
}

TEST(GdiBalance, TenThousandOffscreenCanvasesGiveBackEverything)
{
    warmUp();
    MemorySurface surface(45, 189, colourWhite);
    Canvas window(nullptr, surface.dc(), nullptr);
    const auto before = held();
    for (int i = 0; i < kCycles; ++i) {
        OffscreenCanvas offscreen(nullptr, 45, 189, colourBlack);
        offscreen.selectFont(fontArial10, 0, textBold);
        offscreen.drawTextLine("7", Rect{0, 0, 45, 20}, true, alignLeft);
        offscreen.copyTo(&window, Rect{0, 0, 45, 189}, Point{0, 0});
    }
    for (const int32_t size : {0, -3}) {
        OffscreenCanvas odd(nullptr, size, 10, colourBlack);
        odd.copyTo(&window, Rect{0, 0, 5, 5}, Point{0, 0});
    }
    expectSameHolding(before);
}

TEST(GdiBalance, TenThousandMaskedDrawsGiveBackEverythingButTheCachedMask)
{
    warmUp();
    MemorySurface surface(60, 200, colourBlack);
    Canvas canvas(nullptr, surface.dc(), nullptr);
    const auto before = held();
    Bitmap* handle = new Bitmap(art::kHandle.id);
    handle->drawMasked(&canvas, Rect{0, 0, 45, 189}, Point{0, 0});
    const auto withMask = held();
    EXPECT_EQ(withMask.counted[GdiCounter::object], before.counted[GdiCounter::object] + 2) << "the image and its mask";
    EXPECT_EQ(withMask.tableHandles, before.tableHandles + 2);
    for (int i = 0; i < kCycles; ++i) {
        handle->drawMasked(&canvas, Rect{i % 10, 0, 45, 100}, Point{0, i % 50});
        handle->draw(&canvas, Rect{0, 0, 10, 10}, Point{0, 0});
    }
    expectSameHolding(withMask);
    handle->release();
    expectSameHolding(before);

    // Bitmaps made, masked once and released, and ones that found nothing to load.
    for (int i = 0; i < 1000; ++i) {
        Bitmap* fresh = new Bitmap(i % 2 ? art::kPicture.id : art::kMissingId);
        fresh->retain();
        fresh->drawMasked(&canvas, Rect{0, 0, 64, 48}, Point{0, 0});
        fresh->release();
        fresh->release();
    }
    expectSameHolding(before);
}

TEST(GdiBalance, BuildMaskGivesBackItsContexts)
{
    warmUp();
    Bitmap* picture = new Bitmap(art::kPicture.id);
    const auto before = held();
    for (int i = 0; i < 1000; ++i)
        DeleteObject(buildMask(nullptr, picture->getImage(), colourTransparentKey));
    expectSameHolding(before);
    picture->release();
}
