// Pictures on X11: the BMP file embedded in the library, decoded once into
// memory, and put on a drawable block by block; the key colour is left out
// through a clip mask of the block.
#include "gui/Bitmap.h"

#include "DecodeBmp.h"
#include "EmbeddedPictures.h"
#include "PixelFormat.h"
#include "Protocol.h"
#include "XLibrary.h"
#include "gui/Canvas.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kKeyRgb = static_cast<uint32_t>(colourTransparentKey.red) << 16 |
                             static_cast<uint32_t>(colourTransparentKey.green) << 8 | colourTransparentKey.blue;

// The part of a block that lies inside the image: destination and source move
// together, so the rest of the destination is left as it was.
struct Block {
    int32_t x = 0, y = 0; // on the drawable
    int32_t sx = 0, sy = 0; // in the image
    int32_t width = 0, height = 0;
};

bool blockOf(Rect destination, Point source, int32_t imageWidth, int32_t imageHeight, Block& out)
{
    const int64_t w = int64_t{destination.right} - destination.left;
    const int64_t h = int64_t{destination.bottom} - destination.top;
    if (w <= 0 || h <= 0)
        return false;
    // In image coordinates, the block and the image meet here.
    const int64_t left = source.x < 0 ? 0 : source.x;
    const int64_t top = source.y < 0 ? 0 : source.y;
    const int64_t right = int64_t{source.x} + w < imageWidth ? int64_t{source.x} + w : imageWidth;
    const int64_t bottom = int64_t{source.y} + h < imageHeight ? int64_t{source.y} + h : imageHeight;
    if (right <= left || bottom <= top)
        return false;
    Rect onTarget{static_cast<int32_t>(destination.left + (left - source.x)),
                  static_cast<int32_t>(destination.top + (top - source.y)),
                  static_cast<int32_t>(destination.left + (right - source.x)),
                  static_cast<int32_t>(destination.top + (bottom - source.y))};
    Rect sent;
    if (!protocolRect(onTarget, sent))
        return false;
    out.x = sent.left;
    out.y = sent.top;
    out.sx = static_cast<int32_t>(left + (sent.left - onTarget.left));
    out.sy = static_cast<int32_t>(top + (sent.top - onTarget.top));
    out.width = sent.width();
    out.height = sent.height();
    return true;
}

// The block as an image of the target's visual; XDestroyImage frees the memory.
XImage* imageOf(const XLibrary& x, const DrawTarget& target, const std::vector<uint32_t>& pixels, int32_t imageWidth,
                const Block& b)
{
    char* memory = static_cast<char*>(std::malloc(static_cast<size_t>(b.width) * b.height * 4));
    if (!memory)
        return nullptr;
    Visual* visual = static_cast<Visual*>(target.visual);
    XImage* image = x.XCreateImage(target.display, visual, static_cast<unsigned>(target.depth), ZPixmap, 0, memory,
                                   static_cast<unsigned>(b.width), static_cast<unsigned>(b.height), 32, 0);
    if (!image) {
        std::free(memory);
        return nullptr;
    }
    const PixelFormat format(visual);
    const bool direct = format.isPlainRgb() && image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int32_t row = 0; row < b.height; ++row) {
        const uint32_t* from = &pixels[static_cast<size_t>(b.sy + row) * imageWidth + b.sx];
        if (direct) {
            std::memcpy(image->data + static_cast<size_t>(row) * image->bytes_per_line, from,
                        static_cast<size_t>(b.width) * 4);
            continue;
        }
        for (int32_t col = 0; col < b.width; ++col)
            XPutPixel(image, col, row, format.pixelOf(from[col]));
    }
    return image;
}

// Bit 1 where the block is to be drawn, in the bitmap file layout that
// XCreateBitmapFromData reads: rows padded to bytes, first pixel in bit 0.
std::vector<char> opaqueBits(const std::vector<uint8_t>& mask, int32_t imageWidth, const Block& b, bool& anyOpaque)
{
    const size_t rowBytes = (static_cast<size_t>(b.width) + 7) / 8;
    std::vector<char> bits(rowBytes * b.height, 0);
    anyOpaque = false;
    for (int32_t row = 0; row < b.height; ++row)
        for (int32_t col = 0; col < b.width; ++col)
            if (!mask[static_cast<size_t>(b.sy + row) * imageWidth + b.sx + col]) {
                bits[row * rowBytes + col / 8] = static_cast<char>(bits[row * rowBytes + col / 8] | (1 << (col % 8)));
                anyOpaque = true;
            }
    return bits;
}

} // namespace

Bitmap::Bitmap(int32_t resourceId) : resourceId(resourceId), refCount(1), width(0), height(0)
{
    const EmbeddedPicture* picture = findEmbeddedPicture(resourceId & 0xFFFF);
    DecodedBmp decoded;
    if (!picture || !decodeBmp(picture->bytes, picture->size, decoded))
        return;
    width = decoded.width;
    height = decoded.height;
    native.pixels = std::move(decoded.pixels);
}

Bitmap::~Bitmap() = default;

NativeImage Bitmap::getImage() const { return native.pixels.empty() ? nullptr : native.pixels.data(); }

NativeImage Bitmap::getMask() const { return native.mask.empty() ? nullptr : native.mask.data(); }

namespace {

// The block of pixels that a draw puts on the canvas's target; false where
// nothing can be drawn (no pixels, no target, no X, nothing of the picture inside).
bool blockToDraw(const std::vector<uint32_t>& pixels, Canvas* canvas, Rect destination, Point source, int32_t width,
                 int32_t height, const DrawTarget*& target, const XLibrary*& x, Block& block)
{
    target = canvas ? canvas->getDeviceContext() : nullptr;
    x = xlib();
    return !pixels.empty() && target && target->display && x && blockOf(destination, source, width, height, block);
}

// The block of the picture onto the target, through clip where it is set.
void putBlock(const XLibrary& x, const DrawTarget& target, const std::vector<uint32_t>& pixels, int32_t width,
              const Block& block, Pixmap clip)
{
    XImage* image = imageOf(x, target, pixels, width, block);
    if (!image)
        return;
    GC gc = x.XCreateGC(target.display, target.drawable, 0, nullptr);
    if (clip) {
        x.XSetClipMask(target.display, gc, clip);
        x.XSetClipOrigin(target.display, gc, block.x, block.y);
    }
    x.XPutImage(target.display, target.drawable, gc, image, 0, 0, block.x, block.y, static_cast<unsigned>(block.width),
                static_cast<unsigned>(block.height));
    x.XFreeGC(target.display, gc);
    XDestroyImage(image);
}

} // namespace

void Bitmap::draw(Canvas* canvas, Rect destination, Point source)
{
    const DrawTarget* target;
    const XLibrary* x;
    Block block;
    if (blockToDraw(native.pixels, canvas, destination, source, width, height, target, x, block))
        putBlock(*x, *target, native.pixels, width, block, 0);
}

void Bitmap::drawMasked(Canvas* canvas, Rect destination, Point source)
{
    const DrawTarget* target;
    const XLibrary* x;
    Block block;
    if (!blockToDraw(native.pixels, canvas, destination, source, width, height, target, x, block))
        return;
    if (native.mask.empty()) {
        native.mask.resize(native.pixels.size());
        for (size_t i = 0; i < native.pixels.size(); ++i)
            native.mask[i] = native.pixels[i] == kKeyRgb ? 1 : 0;
    }
    bool anyOpaque = false;
    std::vector<char> bits = opaqueBits(native.mask, width, block, anyOpaque);
    if (!anyOpaque)
        return;
    Pixmap clip = x->XCreateBitmapFromData(target->display, target->drawable, bits.data(),
                                           static_cast<unsigned>(block.width), static_cast<unsigned>(block.height));
    putBlock(*x, *target, native.pixels, width, block, clip);
    x->XFreePixmap(target->display, clip);
}
