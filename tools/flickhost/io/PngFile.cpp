/*
 * Repacks 32-bit pixels into tight RGB triples and has stb_image_write encode them, collecting the
 * PNG in memory through a callback.
 */
#include "PngFile.h"

#include <vector>

// Debian's libstb-dev; only this header of it is wanted.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// Appends, so the encoder may deliver the PNG in several pieces; context is the vector given to
// stbi_write_png_to_func.
void appendBytes(void* context, void* data, int size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    auto& png = *static_cast<std::vector<uint8_t>*>(context);
    png.insert(png.end(), bytes, bytes + size);
}

} // namespace

bool PngFile::encode(int32_t width, int32_t height, const uint32_t* pixels, std::vector<uint8_t>& png,
                     std::string& error)
{
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        // The casts keep the low eight bits: 0x00FF8040 gives FF, 80, 40.
        rgb.push_back(static_cast<unsigned char>(pixels[i] >> 16));
        rgb.push_back(static_cast<unsigned char>(pixels[i] >> 8));
        rgb.push_back(static_cast<unsigned char>(pixels[i]));
    }
    // Needed because appendBytes adds to whatever the vector already holds.
    png.clear();
    // The row stride is width * 3, as the triples carry no padding between rows.
    if (!stbi_write_png_to_func(appendBytes, &png, width, height, 3, rgb.data(), width * 3)) {
        error = "could not encode the PNG";
        return false;
    }
    return true;
}
