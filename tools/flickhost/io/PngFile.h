// Writes a picture as an 8-bit RGB PNG, through a temporary file, so that a
// failure leaves no partial file behind.
#pragma once

#include <cstdint>
#include <string>

class PngFile {
public:
    // pixels: width x height of 0x??RRGGBB, row by row from the top; the high byte is ignored.
    static bool write(const std::string& path, int32_t width, int32_t height, const uint32_t* pixels,
                      std::string& error);
};
