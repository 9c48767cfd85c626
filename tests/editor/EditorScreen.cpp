/*
 * Builds the picture the editor should show and compares it with what the window holds. Pieces cut
 * from the decoded bitmaps are pasted onto a copy of the background according to an EditorState,
 * and display texts are drawn on top by GDI when a test asks for them. grabEditor reads the
 * window's pixels, and the difference functions scan both pictures row by row. They return the
 * first mismatch as text, or an empty string when the compared area agrees.
 */
#include "EditorScreen.h"

#include "fixtures/win/MemorySurface.h"

#include <cstring>

// The pictures have to hold their own pixels: a caller may free the module as soon as this
// returns, as the flickhost test does.
EditorPictures::EditorPictures(HMODULE module)
    : background(art::decode(module, art::kBackground)),
      track(art::decode(module, art::kTrack)),
      handle(art::decode(module, art::kHandle)),
      implode(art::decode(module, art::kImplode)),
      link(art::decode(module, art::kLink))
{
}

namespace {

// Copies without clipping, so the whole block must fit inside the target. Pixels lie row by row:
// in a picture 417 wide, a block at (299, 66) starts at index 66 * 417 + 299 = 27821.
void paste(art::Picture& into, const art::Picture& block, Point at)
{
    for (int32_t y = 0; y < block.height; ++y)
        for (int32_t x = 0; x < block.width; ++x)
            into.pixels[static_cast<size_t>(at.y + y) * into.width + at.x + x] = block.at(x, y);
}

// Right and bottom are outside the rectangle, as in the loops of differenceIn.
bool inside(const Rect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

std::string pixelDifference(int32_t x, int32_t y, Colour got, Colour want)
{
    return "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + PixelReader::describe(got) + ", expected " +
           PixelReader::describe(want);
}

// A template so that window grabs and decoded pictures share one scan. It visits every coordinate
// of expected, so shot must be at least that large.
template <typename Shot> std::string differenceOutside(const Shot& shot, const art::Picture& expected)
{
    for (int32_t y = 0; y < expected.height; ++y)
        for (int32_t x = 0; x < expected.width; ++x) {
            if (inside(art::kLeapDisplay, x, y) || inside(art::kPolarizeDisplay, x, y))
                continue;
            if (!shot.at(x, y).sameRgb(expected.at(x, y)))
                return pixelDifference(x, y, shot.at(x, y), expected.at(x, y));
        }
    return "";
}

} // namespace

art::Picture expectedEditor(const EditorPictures& p, const EditorState& s)
{
    // A copy, so the same pictures serve for many states. Pasted blocks replace the background's
    // pixels without blending.
    art::Picture out = p.background;
    paste(out, art::faderAt(p.track, p.handle, s.leap), Point{art::kLeapFader.left, art::kLeapFader.top});
    paste(out, art::faderAt(p.track, p.handle, s.polarize), Point{art::kPolarizeFader.left, art::kPolarizeFader.top});
    // Two states: on only from just above 0.9999.
    const int32_t on = static_cast<double>(s.implode) + 0.0001f >= 1.0 ? 1 : 0;
    // The strip holds four images from the top: off, off pressed, on, on pressed. A value of
    // 1.0001 with the button up gives image 2, cut from row 2 * kImplodeImageHeight; 0.7 gives
    // image 0.
    const int32_t image = 2 * on + (s.implodePressed ? 1 : 0);
    paste(out, p.implode.crop(0, image * art::kImplodeImageHeight, 53, art::kImplodeImageHeight),
          Point{art::kImplodeButton.left, art::kImplodeButton.top});
    paste(out, p.link.crop(0, s.linkPressed ? 40 : 0, 342, 40), Point{art::kLinkButton.left, art::kLinkButton.top});
    return out;
}

PixelReader grabEditor(HWND editorWindow)
{
    HDC dc = GetDC(editorWindow);
    PixelReader shot(dc, Rect{0, 0, 417, 403});
    // The device context is given back before the reader is used, so the pixels must have been
    // copied by then.
    ReleaseDC(editorWindow, dc);
    return shot;
}

// Reports editor coordinates, not ones relative to r. An empty rectangle compares nothing and
// gives "".
std::string differenceIn(const PixelReader& shot, const art::Picture& expected, Rect r)
{
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if (!shot.at(x, y).sameRgb(expected.at(x, y)))
                return pixelDifference(x, y, shot.at(x, y), expected.at(x, y));
    return "";
}

std::string differenceOutsideDisplays(const PixelReader& shot, const art::Picture& expected)
{
    return differenceOutside(shot, expected);
}

std::string differenceOutsideDisplays(const art::Picture& shot, const art::Picture& expected)
{
    // Checked first because the scan reads shot at every coordinate of expected.
    if (shot.width != expected.width || shot.height != expected.height)
        return "size " + std::to_string(shot.width) + "x" + std::to_string(shot.height);
    return differenceOutside(shot, expected);
}

art::Picture withDisplayText(const art::Picture& picture, Rect area, const std::string& text)
{
    MemorySurface surface(picture.width, picture.height, colourWhite);
    // The text is drawn over the real picture, so that smoothed letter edges blend with the same
    // colours as in the editor.
    surface.fillWith([&](int32_t x, int32_t y) { return picture.at(x, y); });
    LOGFONTA font{};
    // A negative height asks GDI for the character height rather than the cell height, which would
    // give a smaller font.
    font.lfHeight = -18;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = ANSI_CHARSET;
    font.lfOutPrecision = OUT_STRING_PRECIS;
    font.lfClipPrecision = CLIP_STROKE_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(font.lfFaceName, "Arial");
    HFONT made = CreateFontIndirectA(&font);
    HGDIOBJ saved = SelectObject(surface.dc(), made);
    SetBkMode(surface.dc(), TRANSPARENT);
    SetTextColor(surface.dc(), RGB(0, 0, 0));
    RECT box{area.left, area.top, area.right, area.bottom};
    // Vertical centring works only together with the single-line flag. Without DT_NOPREFIX an
    // ampersand would be taken as an underline mark.
    DrawTextA(surface.dc(), text.c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    // GDI cannot delete a font that is still selected, so the old one goes back first.
    SelectObject(surface.dc(), saved);
    DeleteObject(made);
    const PixelReader drawn = surface.read();
    art::Picture out = picture;
    // Only the display's rectangle is taken from the drawing; all other pixels stay those of
    // picture.
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x)
            out.pixels[static_cast<size_t>(y) * out.width + x] = drawn.at(x, y);
    return out;
}

art::Picture expectedEditor(const EditorPictures& pictures, const EditorState& state, const DisplayTexts& texts)
{
    return withDisplayText(withDisplayText(expectedEditor(pictures, state), art::kLeapDisplay, texts.leap),
                           art::kPolarizeDisplay, texts.polarize);
}

std::string describe(const Rect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}
