// A bitmap resource of this module, shared by reference count, drawn opaque or
// with the white key colour left out. GUI thread only.
#pragma once

#include "GdiObject.h"
#include "GuiTypes.h"

#include <windows.h>

class Canvas;

class Bitmap {
public:
    explicit Bitmap(int32_t resourceId);
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    void retain();
    // Frees the bitmap when the count reaches 0; does nothing at 0 or below.
    void release();
    int32_t getRefCount() const { return refCount; }

    // The block drawn always has the destination's size; source is its top-left in the image.
    void draw(Canvas* canvas, Rect destination, Point source);
    void drawMasked(Canvas* canvas, Rect destination, Point source);

    int32_t getResourceId() const { return resourceId; }
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    // The GDI image (none when loading failed) and the mask (none before the first masked draw).
    HBITMAP getImage() const { return image.as<HBITMAP>(); }
    HBITMAP getMask() const { return mask.as<HBITMAP>(); }

private:
    ~Bitmap();

    int32_t resourceId;
    int32_t refCount;
    int32_t width;
    int32_t height;
    GdiObject image;
    GdiObject mask;
};

// A monochrome bitmap of image's size: 1 exactly where image has the key colour.
HBITMAP buildMask(HDC deviceContext, HBITMAP image, Colour key);
