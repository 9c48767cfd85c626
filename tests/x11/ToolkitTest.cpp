// The X11 back end's Canvas, Bitmap and OffscreenCanvas on a real Frame window
// of their own Display, every pixel read back through the tests' connection.
#include "XSession.h"

#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Frame.h"
#include "gui/OffscreenCanvas.h"
#include "gui/x11/EmbeddedPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <X11/Xlib.h>

namespace {

constexpr uint32_t kWhite = 0xffffff, kBlack = 0x000000, kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;
constexpr uint32_t kPaper = 0x336699;

// A BMP file written here by the rules of the format, not by the decoder's code.
std::vector<uint8_t> bmpFile(int width, int height, int bits, const std::vector<uint32_t>& palette,
                             const std::vector<std::vector<uint32_t>>& rowsTopDown, bool topDown)
{
    // Rows are padded to a multiple of 4 bytes. Three pixels of 24 bits are 72 bits, so (72 + 31)
    // / 32 * 4 gives 12 bytes; five pixels of 4 bits are 20 bits, which gives 4.
    const int stride = (width * bits + 31) / 32 * 4;
    // The pixels follow the 14-byte file header, the 40-byte info header and 4 bytes for each
    // palette entry: offset 54 without a palette, 66 with three colours.
    const int pixelsAt = 14 + 40 + static_cast<int>(palette.size()) * 4;
    // Starting from zeros matters: the row padding and the header fields not set below stay 0, and
    // the 4-bit branch ORs into these bytes.
    std::vector<uint8_t> out(static_cast<size_t>(pixelsAt + stride * height), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size()));
    put32(10, static_cast<uint32_t>(pixelsAt));
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    // A negative height marks a top-down file. The cast keeps its two's complement bits, so -2 is
    // stored as 0xfffffffe.
    put32(22, static_cast<uint32_t>(topDown ? -height : height));
    out[26] = 1;
    out[28] = static_cast<uint8_t>(bits);
    put32(46, static_cast<uint32_t>(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i)
        put32(54 + i * 4, palette[i]); // B, G, R, 0 as a little-endian 0x00RRGGBB
    for (int row = 0; row < height; ++row) {
        // In a bottom-up file the top row comes last: with two rows, row 0 starts one stride after
        // pixelsAt and row 1 starts at pixelsAt itself.
        const size_t line = static_cast<size_t>(pixelsAt) +
                            static_cast<size_t>(stride) * (topDown ? row : height - 1 - row);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = rowsTopDown[row][x];
            if (bits == 24) {
                out[line + x * 3] = static_cast<uint8_t>(v);
                out[line + x * 3 + 1] = static_cast<uint8_t>(v >> 8);
                out[line + x * 3 + 2] = static_cast<uint8_t>(v >> 16);
            } else { // 4 bits: v is a palette index, high nibble first
                // Two pixels share a byte, so the second must keep what the first wrote. The row
                // 2, 2, 1, 0, 2 becomes 0x22, 0x10, 0x20. An index has to be below 16.
                out[line + x / 2] = static_cast<uint8_t>(out[line + x / 2] | (x % 2 ? v : v << 4));
            }
        }
    }
    return out;
}

// 3 x 2, 24 bits, bottom-up: each row needs 3 bytes of padding.
const std::vector<uint8_t> kRgbPicture = bmpFile(3, 2, 24, {}, {{kRed, kWhite, kBlue}, {kGreen, kWhite, kBlack}},
                                                 false);
// 5 x 2, 4 bits with a palette, top-down.
const std::vector<uint8_t> kPalettePicture = bmpFile(5, 2, 4, {kBlack, kWhite, kRed},
                                                     {{2, 2, 1, 0, 2}, {1, 1, 1, 1, 1}}, true);
// The header still gives the full 78 bytes while only 74 are left. The cut takes the 3 padding
// bytes of the last stored row and one byte of its last pixel, so real picture data is missing
// too.
const std::vector<uint8_t> kTruncatedPicture(kRgbPicture.begin(), kRgbPicture.end() - 4);

// The entries borrow the vectors' storage. The vectors are defined above in the same file, so they
// are built before this table, and being const they never move their data.
const EmbeddedPicture kPictures[] = {
    {1, kRgbPicture.data(), kRgbPicture.size()},
    {2, kPalettePicture.data(), kPalettePicture.size()},
    {3, kTruncatedPicture.data(), kTruncatedPicture.size()},
};

} // namespace

// Defined outside the unnamed namespace so that it has external linkage and other translation
// units can call it, while the table it searches stays private. An id other than 1, 2 or 3 gives a
// null pointer.
const EmbeddedPicture* findEmbeddedPicture(int32_t id)
{
    for (const EmbeddedPicture& picture : kPictures)
        if (picture.id == id)
            return &picture;
    return nullptr;
}

namespace {

class ToolkitTest : public ::testing::Test {
protected:
    XSession x;
    // Has to stay below x: the frame is built inside x's host window, and members are destroyed in
    // reverse order, so the frame goes before that window and its connection.
    Frame frame{Rect{0, 0, 200, 100}, x.parent(), nullptr};

    void SetUp() override
    {
        // A fatal failure here ends SetUp and keeps the test body from running, so nothing draws
        // on window 0.
        ASSERT_NE(frame.getWindow(), 0u);
        // Gives each test a known background. fill() syncs before it returns, so this paint cannot
        // land on top of what the test later draws over the frame's own connection.
        x.fill(frame.getWindow(), 0, 0, 200, 100, kPaper);
    }
    Window window() const { return frame.getWindow(); }
    // What the Frame's own connection sent is on the server before anything is read.
    uint32_t at(int px, int py)
    {
        XSync(frame.getNative().display, False);
        return x.pixel(window(), px, py);
    }
};

TEST_F(ToolkitTest, FillRectFillsTheInsideOfTheOutlineThatFrameRectDraws)
{
    {
        Canvas canvas(&frame, &frame.getNative().target, window());
        canvas.setFillColour(Colour{255, 0, 0, 0});
        canvas.fillRect(Rect{10, 10, 20, 15});
        canvas.setPenColour(Colour{0, 0, 255, 7}); // spare is never drawn
        canvas.frameRect(Rect{40, 10, 50, 15});
        canvas.fillRect(Rect{60, 10, 61, 20}); // one column wide: nothing inside
    }
    // The fill covers x 11 to 19 and y 11 to 14 for the rectangle 10, 10, 20, 15: all four edge
    // lines are left out, and the next loop checks a point on each side for that.
    EXPECT_EQ(at(11, 11), kRed);
    EXPECT_EQ(at(19, 14), kRed);
    for (auto [px, py] : {std::pair{10, 10}, {20, 12}, {15, 15}, {15, 10}})
        EXPECT_EQ(at(px, py), kPaper) << px << "," << py;
    // The outline includes its right and bottom coordinates, so x 50 and y 15 are drawn; the fill
    // above stops one pixel short of its own.
    for (auto [px, py] : {std::pair{40, 10}, {50, 10}, {50, 15}, {40, 15}, {45, 15}})
        EXPECT_EQ(at(px, py), kBlue) << "outline at " << px << "," << py;
    EXPECT_EQ(at(45, 12), kPaper);
    EXPECT_EQ(at(60, 15), kPaper);
}

TEST_F(ToolkitTest, ALineLeavesOutItsEndPoint)
{
    {
        Canvas canvas(&frame, &frame.getNative().target, window());
        canvas.setPenColour(Colour{0, 255, 0, 0});
        canvas.moveTo(Point{5, 50});
        canvas.lineTo(Point{15, 50});
    }
    EXPECT_EQ(at(5, 50), kGreen);
    EXPECT_EQ(at(14, 50), kGreen);
    EXPECT_EQ(at(15, 50), kPaper);
}

TEST_F(ToolkitTest, PicturesDecodeByTheBmpRulesAndDrawTheDestinationsSize)
{
    Bitmap* rgb = new Bitmap(1 + 65536); // only the low 16 bits count
    Bitmap* palette = new Bitmap(2);
    Bitmap* truncated = new Bitmap(3);
    EXPECT_EQ(rgb->getWidth(), 3);
    EXPECT_EQ(rgb->getHeight(), 2);
    EXPECT_EQ(palette->getWidth(), 5);
    EXPECT_EQ(truncated->getWidth(), 0) << "a file shorter than its header says is no picture";
    {
        Canvas canvas(&frame, &frame.getNative().target, window());
        rgb->draw(&canvas, Rect{10, 20, 13, 22}, Point{0, 0});
        // The source point counts from the picture's top left although the file is stored
        // bottom-up: column 2 of row 1 is the black pixel.
        rgb->draw(&canvas, Rect{30, 20, 31, 21}, Point{2, 1}); // one pixel, from the bottom right
        palette->draw(&canvas, Rect{50, 20, 55, 22}, Point{0, 0});
        // Drawing a picture that failed to decode must be harmless; the pixel at 75, 25 is checked
        // for the untouched background.
        truncated->draw(&canvas, Rect{70, 20, 80, 30}, Point{0, 0});
    }
    const uint32_t rgbRows[2][3] = {{kRed, kWhite, kBlue}, {kGreen, kWhite, kBlack}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(at(10 + col, 20 + row), rgbRows[row][col]) << col << "," << row;
    EXPECT_EQ(at(13, 20), kPaper) << "outside the destination nothing changes";
    EXPECT_EQ(at(30, 20), kBlack);
    EXPECT_EQ(at(31, 20), kPaper);
    const uint32_t paletteRows[2][5] = {{kRed, kRed, kWhite, kBlack, kRed}, {kWhite, kWhite, kWhite, kWhite, kWhite}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(at(50 + col, 20 + row), paletteRows[row][col]) << col << "," << row;
    EXPECT_EQ(at(75, 25), kPaper);
    rgb->release();
    palette->release();
    truncated->release();
}

TEST_F(ToolkitTest, AMaskedDrawLeavesTheKeyColourOutAndKeepsThePictureWhole)
{
    Bitmap* rgb = new Bitmap(1);
    {
        Canvas canvas(&frame, &frame.getNative().target, window());
        rgb->drawMasked(&canvas, Rect{10, 40, 13, 42}, Point{0, 0});
        // Comes after the masked draw on purpose of order: if masking had altered the stored
        // picture, its white pixels would be missing here.
        rgb->draw(&canvas, Rect{20, 40, 23, 42}, Point{0, 0});
    }
    EXPECT_EQ(at(10, 40), kRed);
    EXPECT_EQ(at(11, 40), kPaper) << "white is the key: the canvas shows through";
    EXPECT_EQ(at(11, 41), kPaper);
    EXPECT_EQ(at(12, 41), kBlack);
    EXPECT_EQ(at(21, 40), kWhite) << "an opaque draw after a masked one shows the full picture";
    rgb->release();
}

TEST_F(ToolkitTest, AnOffscreenCanvasStartsInItsColourAndCopiesTheBlockAsked)
{
    {
        // The local canvas hides the fixture's window(), hence the this-> in its own initialiser.
        Canvas window(&frame, &frame.getNative().target, this->window());
        OffscreenCanvas offscreen(&frame, 45, 60, Colour{0, 0, 0, 0});
        offscreen.setFillColour(Colour{255, 0, 0, 0});
        offscreen.fillRect(Rect{9, 9, 20, 20}); // red from 10 to 19
        Bitmap* rgb = new Bitmap(1);
        rgb->drawMasked(&offscreen, Rect{0, 0, 3, 2}, Point{0, 0});
        // The bitmap can go before the copies because its pixels are already in the offscreen
        // canvas.
        rgb->release();
        offscreen.copyTo(&window, Rect{100, 0, 145, 60}, Point{0, 0});
        // The block is 5 by 5, so it reads 12 to 16 in both directions, wholly inside the red
        // square, and lands on x 150 to 154.
        offscreen.copyTo(&window, Rect{150, 0, 155, 5}, Point{12, 12}); // a smaller block, from the source point
    }
    EXPECT_EQ(at(100, 59), kBlack);
    EXPECT_EQ(at(144, 0), kBlack);
    EXPECT_EQ(at(145, 0), kPaper);
    // Window x 110 is offscreen x 10, the first red column, since the full copy starts at window x
    // 100.
    EXPECT_EQ(at(110, 10), kRed);
    EXPECT_EQ(at(101, 0), kBlack) << "the key colour of a masked draw leaves the offscreen background";
    EXPECT_EQ(at(100, 0), kRed);
    EXPECT_EQ(at(150, 0), kRed);
    EXPECT_EQ(at(154, 4), kRed);
    EXPECT_EQ(at(155, 4), kPaper);
}

// The ink lies inside the rectangle, in the text colour where it is solid.
TEST_F(ToolkitTest, TextInkStaysInItsRectangleInTheTextColour)
{
    const Rect box{20, 60, 120, 80};
    {
        Canvas canvas(&frame, &frame.getNative().target, window());
        canvas.setFillColour(Colour{255, 255, 255, 0});
        // fillRect leaves out the edges, so starting at -1 whitens columns 0 to 199, and rows 51
        // to 99. The grab below starts at row 51 for the same reason: row 50 still has the paper
        // colour and would count as ink.
        canvas.fillRect(Rect{-1, 50, 200, 100});
        canvas.selectFont(fontArial18, 0, 0);
        canvas.setTextColour(Colour{0, 0, 0, 0});
        canvas.drawTextLine("Wide text that is cut", box, false, alignCentre);
    }
    // grab() syncs only the tests' connection; the text was sent over the frame's, which needs its
    // own sync first.
    XSync(frame.getNative().display, False);
    const std::vector<uint32_t> pixels = x.grab(window(), 0, 51, 200, 48);
    int ink = 0, solid = 0;
    for (int row = 0; row < 48; ++row)
        for (int col = 0; col < 200; ++col) {
            const uint32_t p = pixels[static_cast<size_t>(row) * 200 + col];
            // Anything not pure white is ink, blended edge pixels included, so solid black is
            // counted separately.
            if (p == kWhite)
                continue;
            ++ink;
            solid += p == kBlack;
            const int py = row + 51;
            EXPECT_TRUE(col >= box.left && col < box.right && py >= box.top && py < box.bottom)
                << "ink outside the rectangle at " << col << "," << py;
        }
    // Without a minimum the test would pass when no text is drawn at all, because the loop then
    // has no ink to check.
    EXPECT_GT(ink, 100);
    EXPECT_GT(solid, 20) << "solid strokes are the text colour itself";
}

} // namespace
