/*
 * Reads bitmap resources straight from a loaded module and turns them into plain colour grids that
 * tests can cut up and compare. readHeader reports the stored header as it is, while decode checks
 * it, follows the palette and puts the rows in top-down order. Both find the resource through the
 * same lookup. faderAt then builds from two decoded pictures what a fader should look like at a
 * given value.
 */
#include "Artwork.h"

#include <set>

namespace art {

// The block must lie wholly inside this picture, since at() doesn't check its coordinates.
Picture Picture::crop(int32_t x, int32_t y, int32_t w, int32_t h) const
{
    Picture out;
    out.width = w;
    out.height = h;
    out.pixels.reserve(static_cast<size_t>(w) * h);
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col)
            out.pixels.push_back(at(x + col, y + row));
    return out;
}

int32_t Picture::distinctColours() const
{
    std::set<uint32_t> seen;
    for (const Colour& c : pixels)
        seen.insert(c.gdiValue());
    return static_cast<int32_t>(seen.size());
}

bool Picture::operator==(const Picture& other) const
{
    // Equal sizes are settled first, so the loop can use one index for both pixel lists.
    if (width != other.width || height != other.height)
        return false;
    for (size_t i = 0; i < pixels.size(); ++i)
        if (!pixels[i].sameRgb(other.pixels[i]))
            return false;
    return true;
}

namespace {

// The pointer leads into the module's own memory, so it holds only while the module stays loaded.
// A bitmap resource has no file header and starts directly with the info header.
const BITMAPINFOHEADER* resourceHeader(HMODULE module, int32_t id, WORD language, bool exactLanguage)
{
    HRSRC found = exactLanguage ? FindResourceExA(module, RT_BITMAP, MAKEINTRESOURCEA(id), language)
                                : FindResourceA(module, MAKEINTRESOURCEA(id), RT_BITMAP);
    if (!found)
        return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    return loaded ? static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)) : nullptr;
}

} // namespace

Header readHeader(HMODULE module, int32_t id)
{
    Header h;
    const BITMAPINFOHEADER* info = resourceHeader(module, id, 0, false);
    if (!info)
        return h;
    h.found = true;
    h.info = *info;
    h.usEnglish = resourceHeader(module, id, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), true) != nullptr;
    // A biClrUsed of 0 stands for a full palette: 16 entries at 4 bits, 256 at 8 bits.
    h.paletteEntries = info->biClrUsed ? static_cast<int32_t>(info->biClrUsed) : 1 << info->biBitCount;
    return h;
}

Picture decode(HMODULE module, int32_t id)
{
    Picture p;
    const BITMAPINFOHEADER* info = resourceHeader(module, id, 0, false);
    if (!info || info->biSize != sizeof(BITMAPINFOHEADER) || info->biCompression != BI_RGB ||
        (info->biBitCount != 4 && info->biBitCount != 8))
        return p;
    const int32_t entries = info->biClrUsed ? static_cast<int32_t>(info->biClrUsed) : 1 << info->biBitCount;
    // The palette follows the header and the pixels follow the palette, so a wrong entry count
    // would shift the whole image.
    const auto* palette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + info->biSize);
    const auto* bits = reinterpret_cast<const uint8_t*>(palette + entries);
    const bool bottomUp = info->biHeight > 0;
    p.width = info->biWidth;
    p.height = bottomUp ? info->biHeight : -info->biHeight;
    // Rows are padded to whole groups of 4 bytes. A width of 45 at 4 bits is 180 bits, which gives
    // (180 + 31) / 32 = 6 groups, or 24 bytes.
    const int32_t stride = (p.width * info->biBitCount + 31) / 32 * 4;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int32_t y = 0; y < p.height; ++y) {
        // A bottom-up image stores its last row first: at a height of 189, row 0 of the picture is
        // read from stored row 188.
        const uint8_t* row = bits + static_cast<size_t>(bottomUp ? p.height - 1 - y : y) * stride;
        for (int32_t x = 0; x < p.width; ++x) {
            // At 4 bits two pixels share a byte, the left one in the high half: x = 0 takes the
            // upper four bits of byte 0, x = 1 the lower four.
            int32_t index = info->biBitCount == 8 ? row[x] : (x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
            // An index past the palette's end becomes black instead of reading pixel data as a
            // colour.
            const RGBQUAD q = index < entries ? palette[index] : RGBQUAD{};
            p.pixels[static_cast<size_t>(y) * p.width + x] = Colour{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
        }
    }
    return p;
}

bool isWhite(Colour c) { return c.sameRgb(colourWhite); }
bool isGrey(Colour c) { return c.red == c.green && c.green == c.blue; }
int32_t lightness(Colour c) { return (c.red + c.green + c.blue) / 3; }

Picture faderAt(const Picture& track, const Picture& handle, float value)
{
    const float p = 1.0f - value;
    // The subtraction is done in float and only then widened, and the result is cut off, not
    // rounded. For 0.8f the difference lies just under 0.2, so the top is row 36 and not 37. A
    // value of 1 gives row 0, and 0 gives row 185.
    const int32_t top = static_cast<int32_t>(static_cast<double>(kTravel) * p);
    Picture out = track;
    for (int32_t y = 0; y < out.height; ++y) {
        const int32_t hy = y - top;
        // Rows above the handle keep the track. The handle is as high as the track, so its lower
        // part runs off the bottom whenever top is above 0.
        if (hy < 0 || hy >= handle.height)
            continue;
        for (int32_t x = 0; x < out.width && x < handle.width; ++x)
            if (!isWhite(handle.at(x, hy)))
                out.pixels[static_cast<size_t>(y) * out.width + x] = handle.at(x, hy);
    }
    return out;
}

} // namespace art
