// One of the editor's pictures, by its resource ID, shared by reference count,
// drawn opaque or with the white key colour left out. On Windows it is a bitmap
// resource of this module; on X11 the same BMP file, embedded in the library at
// build time. GUI thread only.
#pragma once

#include "GuiTypes.h"
#include "NativeTypes.h"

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
    // The back end's image (none when loading failed) and mask (none before the first masked draw).
    NativeImage getImage() const;
    NativeImage getMask() const;

private:
    ~Bitmap();

    int32_t resourceId;
    int32_t refCount;
    int32_t width;
    int32_t height;
    BitmapNative native;
};
