// The BMP files that a library carries, turned into a source at build time
// (cmake/EmbedPictures.cmake) and linked into the library that draws them, as
// the resource script is on Windows: the Bitmap finds its picture here by ID.
#pragma once

#include <cstddef>
#include <cstdint>

struct EmbeddedPicture {
    int32_t id;
    const uint8_t* bytes;
    size_t size;
};

// Null when the library carries no picture with that ID.
const EmbeddedPicture* findEmbeddedPicture(int32_t id);
