// Encodes a picture as an 8-bit RGB PNG; the command that writes it does so
// through OutputFiles, so that a failure leaves no partial file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PngFile {
public:
    // pixels: width x height of 0x??RRGGBB, row by row from the top; the high byte is ignored.
    static bool encode(int32_t width, int32_t height, const uint32_t* pixels, std::vector<uint8_t>& png,
                       std::string& error);
};
