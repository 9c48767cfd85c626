/*
 * Moves pictures between the X server, image files and memory, and compares them. Each source is
 * brought to the same form, rows from the top with 8 bits per channel, so that difference() can
 * set a window grab against a file or drawn text. The readers signal failure with an empty
 * picture, which callers have to check.
 */
#include "Pixels.h"

#include <X11/Xutil.h>

#include <sstream>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Spreads a channel mask's bits to 0..255.
uint8_t channel(unsigned long pixel, unsigned long mask)
{
    // Without this the loop below would never find a set bit.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long bits = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    // With mask 0xf800 the shift is 11 and bits is 31, so a field of 31 gives 255 and one of 16
    // gives 16 * 255 / 31 = 131.
    return static_cast<uint8_t>(value * 255 / bits);
}

} // namespace

// The area must lie within the picture, since at() checks no bounds. Right and bottom are
// exclusive: left 10 and right 14 give a width of 4.
Pixels Pixels::crop(const Area& a) const
{
    Pixels out;
    out.width = a.right - a.left;
    out.height = a.bottom - a.top;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            out.pixels.push_back(at(x, y));
    return out;
}

Pixels grabWindow(Display* display, Window window)
{
    Pixels out;
    XSync(display, False);
    // XGetImage raises an X error for a window that is not viewable, and Xlib's default handler
    // would end the process. The handler is process-wide, so it is replaced only between the two
    // XSync calls, which keep other requests' errors out.
    auto previous = XSetErrorHandler(ignoreErrors);
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, window, &attributes))
        image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!image)
        return out;
    out.width = image->width;
    out.height = image->height;
    out.pixels.reserve(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            out.pixels.push_back(
                Rgb{channel(p, image->red_mask), channel(p, image->green_mask), channel(p, image->blue_mask)});
        }
    XDestroyImage(image);
    return out;
}

Pixels readImage(const std::string& path)
{
    Pixels out;
    int channels = 0;
    // The final 3 makes stb deliver RGB whatever the file holds, so an alpha channel is dropped
    // and the stride is three bytes per pixel.
    unsigned char* data = stbi_load(path.c_str(), &out.width, &out.height, &channels, 3);
    if (!data) {
        out.width = out.height = 0;
        return out;
    }
    for (int i = 0; i < out.width * out.height; ++i)
        out.pixels.push_back(Rgb{data[3 * i], data[3 * i + 1], data[3 * i + 2]});
    stbi_image_free(data);
    return out;
}

bool writePng(const std::string& path, const Pixels& picture)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(picture.pixels.size() * 3);
    for (const Rgb& p : picture.pixels) {
        bytes.push_back(p.r);
        bytes.push_back(p.g);
        bytes.push_back(p.b);
    }
    // The last argument is the row stride in bytes, without padding: 1251 for a picture 417 wide.
    return stbi_write_png(path.c_str(), picture.width, picture.height, 3, bytes.data(), picture.width * 3) != 0;
}

std::string difference(const Pixels& a, const Pixels& b, const std::vector<Area>& leftOut, const Area* only)
{
    std::ostringstream out;
    // Must come first: the loop uses a's bounds to index both pictures.
    if (a.width != b.width || a.height != b.height) {
        out << "sizes differ: " << a.width << "x" << a.height << " and " << b.width << "x" << b.height;
        return out.str();
    }
    long differing = 0;
    std::string first;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (only && !only->contains(x, y))
                continue;
            bool skip = false;
            for (const Area& area : leftOut)
                skip = skip || area.contains(x, y);
            if (skip || a.at(x, y) == b.at(x, y))
                continue;
            // The scan runs row by row, so the pixel described is the leftmost one in the topmost
            // differing row.
            if (differing++ == 0) {
                std::ostringstream where;
                const Rgb p = a.at(x, y), q = b.at(x, y);
                where << "(" << x << "," << y << ") is " << int(p.r) << "," << int(p.g) << "," << int(p.b)
                      << " against " << int(q.r) << "," << int(q.g) << "," << int(q.b);
                first = where.str();
            }
        }
    if (!differing)
        return "";
    out << differing << " pixels differ, the first at " << first;
    return out.str();
}
