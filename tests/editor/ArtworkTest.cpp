// The five pictures inside the real DLLs: their format, and the rules that make
// the controls blend into the background until they change.
#include "Artwork.h"
#include "PluginEditor.h"

#include <gtest/gtest.h>

namespace {

using namespace art;

// What one picture must look like. The colours field is checked twice, against the palette's size
// and against the number of different colours in the pixels.
struct Format {
    int32_t id;
    int32_t width;
    int32_t height;
    int32_t bits;
    int32_t colours;
};

// The heights of the last two hold several images stacked in one strip: 772 is four of 193 rows,
// and 80 is two of 40.
constexpr Format kFormats[] = {
    {kBackground, 417, 403, 8, 83}, {kTrack, 45, 189, 4, 2},  {kHandle, 45, 189, 4, 12},
    {kImplode, 53, 772, 8, 20},     {kLink, 342, 80, 8, 103},
};

// Decodes the pictures once for all tests of the suite, which only read them. The DLL is mapped as
// a data file, so none of its code runs.
class Artwork : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        module = LoadLibraryExA(pluginPath("flickwise_stereo.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        background = decode(module, kBackground);
        track = decode(module, kTrack);
        handle = decode(module, kHandle);
        implode = decode(module, kImplode);
        link = decode(module, kLink);
    }
    // The decoded pictures own their pixels, so they don't depend on the module that is let go
    // here.
    static void TearDownTestSuite() { FreeLibrary(module); }

    // What the background shows in the area a control covers. For the leap fader that is 45 by 189
    // pixels from (67, 66), the size of the track picture.
    static Picture backgroundUnder(const Rect& r) { return background.crop(r.left, r.top, r.width(), r.height()); }

    static HMODULE module;
    static Picture background, track, handle, implode, link;
};

HMODULE Artwork::module = nullptr;
Picture Artwork::background, Artwork::track, Artwork::handle, Artwork::implode, Artwork::link;

// Opens both DLLs itself, since the fixture's pictures come from the stereo one alone.
TEST(ArtworkFormat, BothDllsCarryFivePalettedBottomUpBitmapsInUsEnglish)
{
    for (const char* dll : {"flickwise_stereo.dll", "flickwise_mono.dll"}) {
        HMODULE m = LoadLibraryExA(pluginPath(dll).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m, nullptr) << dll;
        for (const Format& f : kFormats) {
            SCOPED_TRACE(std::string(dll) + " picture " + std::to_string(f.id));
            const Header h = readHeader(m, f.id);
            ASSERT_TRUE(h.found);
            EXPECT_TRUE(h.usEnglish);
            EXPECT_EQ(h.info.biSize, 40u);
            EXPECT_EQ(h.info.biWidth, f.width);
            EXPECT_EQ(h.info.biHeight, f.height) << "positive: rows stored bottom-up";
            EXPECT_EQ(h.info.biPlanes, 1);
            EXPECT_EQ(h.info.biBitCount, f.bits);
            EXPECT_EQ(h.info.biCompression, static_cast<DWORD>(BI_RGB));
            EXPECT_EQ(h.paletteEntries, f.colours);
            // Together with the check above, this rules out both an unused entry and two entries
            // of the same colour.
            EXPECT_EQ(decode(m, f.id).distinctColours(), f.colours) << "every palette entry is used";
        }
        FreeLibrary(m);
    }
}

TEST_F(Artwork, EveryRestingImageIsTheBackgroundUnderItsControl)
{
    // The comparison covers the size as well as the pixels, so a control rectangle that doesn't
    // fit its picture fails here too.
    EXPECT_EQ(track, backgroundUnder(kLeapFader));
    EXPECT_EQ(track, backgroundUnder(kPolarizeFader));
    // A fader at 0 shows only the handle's white rows, which are left out.
    EXPECT_EQ(faderAt(track, handle, 0.0f), backgroundUnder(kLeapFader));
    EXPECT_EQ(implode.crop(0, 0, 53, kImplodeImageHeight), backgroundUnder(kImplodeButton)) << "implode off";
    EXPECT_EQ(link.crop(0, 0, 342, 40), backgroundUnder(kLinkButton)) << "link normal";
}

// The four black rows carry on the slot's top border. The side borders aren't in this picture,
// because the fader starts at x = 67, four pixels inside the slot's left edge at 63.
TEST_F(Artwork, TrackIsTheSlotsTopBorderOverLightGrey)
{
    const Colour slotGrey{222, 222, 222, 0};
    for (int32_t y = 0; y < track.height; ++y)
        for (int32_t x = 0; x < track.width; ++x)
            ASSERT_TRUE(track.at(x, y).sameRgb(y < 4 ? colourBlack : slotGrey)) << x << "," << y;
}

TEST_F(Artwork, HandleHasFourWhiteRowsOverADarkTextureWithWhiteGaps)
{
    int32_t white = 0, dark = 0;
    for (int32_t y = 0; y < handle.height; ++y)
        for (int32_t x = 0; x < handle.width; ++x) {
            const Colour c = handle.at(x, y);
            // White is what faderAt leaves out, so these rows let the track's black border show at
            // full value. At 0 the handle's top is on row 185, and these four are the only rows
            // left in view.
            if (y < 4) {
                ASSERT_TRUE(isWhite(c)) << "row " << y << " column " << x;
                continue;
            }
            EXPECT_TRUE(isGrey(c));
            if (isWhite(c))
                ++white;
            else
                dark += lightness(c) < 128;
        }
    // 45 by 185 is 8325 pixels, so more than 4162 must be dark and more than 416 white.
    const int32_t texture = handle.width * (handle.height - 4);
    EXPECT_GT(dark, texture / 2) << "mostly dark blocks";
    EXPECT_GT(white, texture / 20) << "with gaps that let the track show";
    // At full value the handle's last row falls on the fader's last row, so the texture has to go
    // down that far.
    bool bottomRowHasTexture = false;
    for (int32_t x = 0; x < handle.width; ++x)
        bottomRowHasTexture |= !isWhite(handle.at(x, handle.height - 1));
    EXPECT_TRUE(bottomRowHasTexture) << "the bar reaches the fader's bottom edge";
}

TEST_F(Artwork, ImplodeStripIsOffOffPressedOnOnPressed)
{
    const int32_t h = kImplodeImageHeight;
    // The four images lie below each other in the strip and start at rows 0, 193, 386 and 579.
    const Picture off = implode.crop(0, 0, 53, h), offPressed = implode.crop(0, h, 53, h),
                  on = implode.crop(0, 2 * h, 53, h), onPressed = implode.crop(0, 3 * h, 53, h);
    const Colour slotGrey{222, 222, 222, 0};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < 53; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // Four pixels on each side, so the inside runs from x = 4 to 48. Those are 45 columns,
            // the width of the handle.
            const bool border = x < 4 || x >= 49 || y < 4 || y >= h - 4;
            if (border) {
                for (const Picture* image : {&off, &offPressed, &on, &onPressed})
                    ASSERT_TRUE(image->at(x, y).sameRgb(colourBlack));
                continue;
            }
            ASSERT_TRUE(off.at(x, y).sameRgb(slotGrey));
            ASSERT_TRUE(isWhite(offPressed.at(x, y)));
            // "on" is a full fader: the handle's texture over the track's grey.
            const Colour texture = handle.at(x - 4, y);
            ASSERT_TRUE(on.at(x, y).sameRgb(isWhite(texture) ? slotGrey : texture));
            // A textured pixel must become strictly lighter. White can't, so one step is taken off
            // there: the bound is 254, and the pressed pixel has to stay at 255.
            ASSERT_GT(lightness(onPressed.at(x, y)), lightness(texture) - (isWhite(texture) ? 1 : 0))
                << "pressed is lighter";
        }
}

TEST_F(Artwork, PressedLinkIsTheLetteringFadedToLightGreys)
{
    const Picture normal = link.crop(0, 0, 342, 40), pressed = link.crop(0, 40, 342, 40);
    int32_t ink = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 342; ++x) {
            const Colour a = normal.at(x, y), b = pressed.at(x, y);
            ink += a.sameRgb(colourBlack);
            EXPECT_TRUE(isGrey(b));
            // The white ground has to stay white, or pressing would show a box around the letters.
            // All other pixels must get lighter, and light enough to read as faded.
            if (isWhite(a)) {
                EXPECT_TRUE(isWhite(b)) << x << "," << y;
            } else {
                EXPECT_GT(lightness(b), lightness(a)) << x << "," << y;
                EXPECT_GE(lightness(b), 160) << x << "," << y;
            }
        }
    EXPECT_GT(ink, 1000) << "the maker's lettering is black";
}

TEST_F(Artwork, BackgroundHasTheSlotsCaptionsFadedLogoAndStrip)
{
    const Colour slotGrey{222, 222, 222, 0};
    // The faders start at x = 67 and 185, four pixels inside their slots, because the background
    // draws the border around them. The implode button starts at 299 itself, since its picture
    // includes the border.
    for (int32_t left : {63, 181, 299}) {
        SCOPED_TRACE("slot at " + std::to_string(left));
        for (int32_t y = 66; y <= 258; ++y)
            for (int32_t x = left; x <= left + 52; ++x) {
                // The slot is 53 by 193 pixels. With left at 63 the border takes columns 63 to 66
                // and 112 to 115, and rows 66 to 69 and 255 to 258.
                const bool border = x < left + 4 || x > left + 48 || y < 70 || y > 254;
                ASSERT_TRUE(background.at(x, y).sameRgb(border ? colourBlack : slotGrey)) << x << "," << y;
            }
        // a caption in dark ink just below the slot
        int32_t captionInk = 0;
        // The search area reaches ten pixels beyond the slot on both sides, as a caption may be
        // wider than its slot.
        for (int32_t y = 260; y < 286; ++y)
            for (int32_t x = left - 10; x <= left + 62; ++x)
                captionInk += lightness(background.at(x, y)) < 128;
        EXPECT_GT(captionInk, 30);
    }
    // the product name at the top
    int32_t titleInk = 0;
    for (int32_t y = 8; y < 58; ++y)
        for (int32_t x = 0; x < 417; ++x)
            titleInk += lightness(background.at(x, y)) < 64;
    EXPECT_GT(titleInk, 800);
    // behind the displays: a faded logo, light enough for black text
    for (const Rect& r : {kLeapDisplay, kPolarizeDisplay}) {
        // Counting the pixels that aren't white proves that something is drawn here; the lightness
        // check alone would also pass on a blank area.
        int32_t faded = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const Colour c = background.at(x, y);
                EXPECT_GE(lightness(c), 200) << x << "," << y;
                faded += !isWhite(c);
            }
        EXPECT_GT(faded, 100);
    }
    // a pale decorative strip along the bottom
    int32_t strip = 0;
    // Starts at row 362, where the link button ends. Pure white is left out, so a plain background
    // doesn't count as a strip.
    for (int32_t y = 362; y < 403; ++y)
        for (int32_t x = 0; x < 417; ++x) {
            const int32_t l = lightness(background.at(x, y));
            strip += l >= 200 && l < 255;
        }
    EXPECT_GT(strip, 3000);
}

} // namespace
