#include "gui/Bitmap.h"

#include "gui/Canvas.h"
#include "MemoryDC.h"
#include "SelectedObject.h"
#include "module/ModuleInstance.h"

namespace {

// The image's size in the logical units of the context it is selected into.
SIZE logicalSize(HDC context, int32_t width, int32_t height)
{
    POINT corner{width, height};
    DPtoLP(context, &corner, 1);
    return SIZE{corner.x, corner.y};
}

bool isEmpty(const Rect& r) { return int64_t{r.right} - r.left <= 0 || int64_t{r.bottom} - r.top <= 0; }

} // namespace

Bitmap::Bitmap(int32_t resourceId) : resourceId(resourceId), refCount(1), width(0), height(0)
{
    // Without our own module, LoadBitmap would hand out the system's bitmaps.
    if (!moduleInstance)
        return;
    const WORD number = static_cast<WORD>(resourceId & 0xFFFF);
    native.image.reset(LoadBitmapA(moduleInstance, MAKEINTRESOURCEA(number)));
    BITMAP header{};
    if (native.image && GetObjectA(native.image.get(), sizeof header, &header)) {
        width = header.bmWidth;
        height = header.bmHeight;
    }
}

Bitmap::~Bitmap() = default;

HBITMAP Bitmap::getImage() const { return native.image.as<HBITMAP>(); }

HBITMAP Bitmap::getMask() const { return native.mask.as<HBITMAP>(); }

void Bitmap::draw(Canvas* canvas, Rect destination, Point source)
{
    HDC target = canvas ? canvas->getDeviceContext() : nullptr;
    if (!native.image || !target || isEmpty(destination))
        return;
    MemoryDC imageContext(target);
    SelectedObject selected(imageContext, native.image.get());
    BitBlt(target, destination.left, destination.top, destination.width(), destination.height(), imageContext, source.x,
           source.y, SRCCOPY);
}

void Bitmap::drawMasked(Canvas* canvas, Rect destination, Point source)
{
    HDC target = canvas ? canvas->getDeviceContext() : nullptr;
    if (!native.image || !target || isEmpty(destination))
        return;
    if (!native.mask)
        native.mask.reset(buildMask(target, native.image.as<HBITMAP>(), colourTransparentKey));

    MemoryDC imageContext(target);
    SelectedObject imageSelected(imageContext, native.image.get());
    const SIZE size = logicalSize(imageContext, width, height);
    const int w = size.cx;
    const int h = size.cy;

    // Scratch bitmaps go after their selections end; the contexts go last.
    MemoryDC maskContext(target);
    MemoryDC inverseContext(target);
    MemoryDC compositeContext(target);
    MemoryDC savedContext(target);
    GdiObject inverse(CreateBitmap(w, h, 1, 1, nullptr));
    GdiObject composite(CreateCompatibleBitmap(target, w, h));
    GdiObject saved(CreateCompatibleBitmap(target, w, h));
    SelectedObject maskSelected(maskContext, native.mask.get());
    SelectedObject inverseSelected(inverseContext, inverse.get());
    SelectedObject compositeSelected(compositeContext, composite.get());
    SelectedObject savedSelected(savedContext, saved.get());

    // The fresh contexts' black text and white background colours make a mask
    // bit 1 all bits set and a bit 0 all bits clear in the mono-to-colour copies.
    BitBlt(savedContext, 0, 0, w, h, imageContext, 0, 0, SRCCOPY);
    BitBlt(inverseContext, 0, 0, w, h, maskContext, 0, 0, NOTSRCCOPY);
    BitBlt(compositeContext, 0, 0, w, h, target, destination.left - source.x, destination.top - source.y, SRCCOPY);
    BitBlt(compositeContext, 0, 0, w, h, maskContext, 0, 0, SRCAND);
    // The image itself is blackened where transparent until the last copy.
    BitBlt(imageContext, 0, 0, w, h, inverseContext, 0, 0, SRCAND);
    BitBlt(compositeContext, 0, 0, w, h, imageContext, 0, 0, SRCPAINT);
    BitBlt(target, destination.left, destination.top, destination.width(), destination.height(), compositeContext,
           source.x, source.y, SRCCOPY);
    // Restored so an opaque draw, or the next masked one, sees the real picture.
    BitBlt(imageContext, 0, 0, w, h, savedContext, 0, 0, SRCCOPY);
}

HBITMAP buildMask(HDC deviceContext, HBITMAP image, Colour key)
{
    BITMAP header{};
    if (!image || !GetObjectA(image, sizeof header, &header))
        return nullptr;
    MemoryDC imageContext(deviceContext);
    SelectedObject imageSelected(imageContext, image);
    const SIZE size = logicalSize(imageContext, header.bmWidth, header.bmHeight);

    MemoryDC maskContext(deviceContext);
    GdiObject mask(CreateBitmap(size.cx, size.cy, 1, 1, nullptr));
    {
        SelectedObject maskSelected(maskContext, mask.get());
        SetMapMode(imageContext, GetMapMode(deviceContext));
        // Colour to monochrome: pixels of the source's background colour become 1.
        const COLORREF previous = SetBkColor(imageContext, key.gdiValue());
        BitBlt(maskContext, 0, 0, size.cx, size.cy, imageContext, 0, 0, SRCCOPY);
        SetBkColor(imageContext, previous);
    }
    return static_cast<HBITMAP>(mask.release());
}
