/*
 * Decodes Windows bitmaps and X window dumps into the same 0xRRGGBB rows, top to bottom. Both
 * loaders read the whole file into memory, check the header and the data size, and then convert
 * pixel by pixel with the helpers above them. The picture's fields are set after the last check,
 * so a failed load leaves the earlier contents in place. The byte readers do no bounds checks and
 * rely on the loaders' size tests.
 */
#include "Picture.h"

#include <fstream>
#include <iterator>

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty buffer, which the loaders then reject as too short.
Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t le32(const Bytes& b, size_t at)
{
    // The top byte is widened first because shifting it by 24 as an int could reach the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t be32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}
uint16_t le16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// Index of the pixel at x in a row of 1, 4 or 8 bits per pixel.
uint32_t paletteIndex(const unsigned char* row, int x, int bits)
{
    // The leftmost pixel sits in the high bits of a byte. With 4 bits and x = 3, bit is 12: byte
    // 1, shifted by 0, so its low half is taken.
    const int bit = x * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

uint32_t bgrAt(const unsigned char* p) { return uint32_t(p[2]) << 16 | p[1] << 8 | p[0]; }

// Bytes 11 22 33 (hex) give 0x332211 when the lowest byte comes first and 0x112233 otherwise.
uint32_t pixelValue(const Bytes& b, size_t at, uint32_t bytes, bool lsbFirst)
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        v |= uint32_t(b[at + i]) << (8 * (lsbFirst ? i : bytes - 1 - i));
    return v;
}

// Position of the lowest set bit of an X colour mask, and its width.
void maskShape(uint32_t mask, int& shift, int& bits)
{
    shift = 0;
    bits = 0;
    // The test for a zero mask keeps this loop from running forever. A mask of 0xF800 ends with
    // shift 11 and 5 bits.
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1u) {
        mask >>= 1;
        ++bits;
    }
}

uint32_t channel8(uint32_t pixel, uint32_t mask)
{
    int shift, bits;
    maskShape(mask, shift, bits);
    if (bits == 0)
        return 0;
    const uint32_t v = (pixel & mask) >> shift;
    // Wider channels lose their low bits, narrower ones are stretched to the full range: of 5
    // bits, 31 becomes 255 and 16 becomes 131.
    return bits >= 8 ? v >> (bits - 8) : v * 255 / ((1u << bits) - 1);
}

} // namespace

std::string Picture::loadBmp(const std::string& path)
{
    const Bytes b = readFile(path);
    // 54 bytes are the 14-byte file header and a 40-byte info header, which covers the fixed
    // offsets read below.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        return path + ": not a bitmap file";
    const uint32_t dataAt = le32(b, 10), headerSize = le32(b, 14);
    const int w = static_cast<int>(le32(b, 18)), h = static_cast<int>(le32(b, 22));
    const int bits = le16(b, 28);
    if (le32(b, 30) != 0 || w <= 0 || h == 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return path + ": unsupported bitmap format";
    uint32_t colours = le32(b, 46);
    // A colour count of 0 stands for a full palette, for example 256 entries at 8 bits.
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    // Stored rows are padded to a multiple of 4 bytes: 417 pixels of 24 bits need 1251 bytes and
    // take 1252.
    const size_t paletteAt = 14 + headerSize, stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
    const int rows = h < 0 ? -h : h;
    if (paletteAt + 4 * colours > b.size() || dataAt + stride * rows > b.size())
        return path + ": truncated bitmap";
    width = w;
    height = rows;
    pixels.assign(static_cast<size_t>(w) * rows, 0);
    for (int y = 0; y < rows; ++y) {
        // A positive height means the rows are stored bottom to top, so row 0 of the picture is
        // the last one stored. A negative height marks top-down storage.
        const unsigned char* row = b.data() + dataAt + stride * static_cast<size_t>(h < 0 ? y : rows - 1 - y);
        for (int x = 0; x < w; ++x) {
            uint32_t& px = pixels[static_cast<size_t>(y) * w + x];
            if (bits <= 8) {
                const uint32_t i = paletteIndex(row, x, bits);
                // An index past the end of the palette becomes black instead of reading beyond it.
                px = i < colours ? bgrAt(b.data() + paletteAt + 4 * i) : 0;
            } else {
                px = bgrAt(row + x * (bits / 8));
            }
        }
    }
    return {};
}

std::string Picture::loadXwd(const std::string& path)
{
    const Bytes b = readFile(path);
    if (b.size() < 100 || be32(b, 4) != 7)
        return path + ": not an X window dump";
    // The header's fields are big-endian whatever byteOrder says; that field governs the pixel
    // data alone.
    const uint32_t headerSize = be32(b, 0), format = be32(b, 8), w = be32(b, 16), h = be32(b, 20);
    const uint32_t byteOrder = be32(b, 28), bitsPerPixel = be32(b, 44), stride = be32(b, 48);
    const uint32_t red = be32(b, 56), green = be32(b, 60), blue = be32(b, 64), colours = be32(b, 76);
    // Only what Xvfb at depth 24 produces: pixels of 3 bytes (a dump of the root
    // window) or 4 bytes (of a window), with colour masks.
    const uint32_t bytesPerPixel = bitsPerPixel / 8;
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || stride < bytesPerPixel * w)
        return path + ": only 24- and 32-bit ZPixmap dumps are read";
    // The pixels follow the header, whose stated size can exceed the fields read here, and a
    // colour table of 12 bytes per entry.
    const size_t dataAt = headerSize + 12u * colours;
    if (dataAt + static_cast<size_t>(stride) * h > b.size())
        return path + ": truncated dump";
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    pixels.assign(static_cast<size_t>(w) * h, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Rows are stepped by stride, which may be larger than the pixels need.
            const size_t at = dataAt + static_cast<size_t>(y) * stride + bytesPerPixel * x;
            const uint32_t v = pixelValue(b, at, bytesPerPixel, byteOrder == 0);
            pixels[static_cast<size_t>(y) * w + x] = channel8(v, red) << 16 | channel8(v, green) << 8 |
                                                     channel8(v, blue);
        }
    return {};
}
