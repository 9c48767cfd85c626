/*
 * Decodes in two stages: sizes and offsets from the header are checked against the byte count
 * first, and only then are pixels allocated and copied. The copying loop therefore needs no bounds
 * test except on palette indexes. readHeader extracts and checks the header fields; decodeBmp goes
 * on to check depth, palette and pixel data. No state is kept between calls.
 */
#include "DecodeBmp.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// Larger than any picture of ours, and small enough that no size below overflows.
constexpr int32_t kMaxSide = 16384;

// Built byte by byte, so neither the machine's byte order nor alignment matters: 0x36, 0x04 gives
// 0x0436.
uint32_t read16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

uint32_t read32(const uint8_t* p) { return read16(p) | read16(p + 2) << 16; }

struct Header {
    uint32_t pixelsAt;
    uint32_t headerSize;
    int32_t width;
    int32_t height;
    uint32_t bitCount;
    uint32_t compression;
    uint32_t coloursUsed;
};

bool readHeader(const uint8_t* bytes, size_t size, Header& h)
{
    // This test comes first, as it covers every fixed offset read below and keeps size -
    // kFileHeaderSize from wrapping.
    if (size < kFileHeaderSize + kInfoHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const uint8_t* info = bytes + kFileHeaderSize;
    h.pixelsAt = read32(bytes + 10);
    h.headerSize = read32(info);
    h.width = static_cast<int32_t>(read32(info + 4));
    h.height = static_cast<int32_t>(read32(info + 8));
    h.bitCount = read16(info + 14);
    h.compression = read32(info + 16);
    h.coloursUsed = read32(info + 32);
    return h.headerSize >= kInfoHeaderSize && h.headerSize <= size - kFileHeaderSize && read16(info + 12) == 1 &&
           h.compression == 0 && h.width > 0 && h.width <= kMaxSide && h.height != 0 && h.height >= -kMaxSide &&
           h.height <= kMaxSide;
}

// The bytes 0x10, 0x20, 0x30 give 0x302010; the mask drops the fourth.
uint32_t paletteEntry(const uint8_t* entry) { return read32(entry) & 0xffffff; } // B, G, R, unused

} // namespace

bool decodeBmp(const uint8_t* bytes, size_t size, DecodedBmp& out)
{
    out = DecodedBmp();
    Header h{};
    if (!bytes || !readHeader(bytes, size, h))
        return false;
    const bool indexed = h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8;
    if (!indexed && h.bitCount != 24 && h.bitCount != 32)
        return false;
    // A count of zero means a full palette, such as 16 entries at 4 bits.
    const uint32_t paletteSize = indexed ? (h.coloursUsed ? h.coloursUsed : 1u << h.bitCount) : 0;
    const size_t paletteAt = kFileHeaderSize + h.headerSize;
    if (paletteSize > 256 || paletteAt + size_t{paletteSize} * 4 > size)
        return false;
    const int32_t rows = h.height < 0 ? -h.height : h.height;
    // Five pixels at 24 bits are 120 bits: (120 + 31) / 32 * 4 = 16 bytes, one of them padding.
    const size_t stride = (static_cast<size_t>(h.width) * h.bitCount + 31) / 32 * 4;
    // The offset is tested first, so the subtraction cannot wrap.
    if (h.pixelsAt > size || stride * static_cast<size_t>(rows) > size - h.pixelsAt)
        return false;

    out.pixels.resize(static_cast<size_t>(h.width) * static_cast<size_t>(rows));
    const uint8_t* palette = bytes + paletteAt;
    for (int32_t row = 0; row < rows; ++row) {
        // Bottom-up unless the height is negative.
        const int32_t stored = h.height > 0 ? rows - 1 - row : row;
        const uint8_t* line = bytes + h.pixelsAt + stride * static_cast<size_t>(stored);
        uint32_t* into = &out.pixels[static_cast<size_t>(row) * static_cast<size_t>(h.width)];
        for (int32_t x = 0; x < h.width; ++x) {
            if (indexed) {
                const size_t bit = static_cast<size_t>(x) * h.bitCount;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const uint32_t shift = 8 - h.bitCount - static_cast<uint32_t>(bit % 8);
                const uint32_t index = (line[bit / 8] >> shift) & ((1u << h.bitCount) - 1);
                // An index past the palette is drawn black rather than read from beyond it.
                into[x] = index < paletteSize ? paletteEntry(palette + index * 4) : 0;
            } else {
                const uint8_t* p = line + static_cast<size_t>(x) * (h.bitCount / 8);
                into[x] = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            }
        }
    }
    out.width = h.width;
    out.height = rows;
    return true;
}
