// A Windows BMP file (BITMAPFILEHEADER and a DIB of at least 40 header bytes,
// uncompressed, 1, 4, 8, 24 or 32 bits per pixel, rows bottom-up unless the
// height is negative, each row padded to 4 bytes) turned into 0x00RRGGBB pixels,
// rows top-down. Anything else, or a file too short for what its header says,
// gives false and no pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DecodedBmp {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

bool decodeBmp(const uint8_t* bytes, size_t size, DecodedBmp& out);
