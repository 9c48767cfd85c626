// One reference to a shared Bitmap: taken when the bitmap is set, given back
// when it is replaced or the holder goes. None is a valid value. GUI thread only.
#pragma once

class Bitmap;

class BitmapRef {
public:
    BitmapRef() = default;
    // Retains shared (if any).
    explicit BitmapRef(Bitmap* shared);
    ~BitmapRef();
    BitmapRef(const BitmapRef&) = delete;
    BitmapRef& operator=(const BitmapRef&) = delete;

    // Retains the new bitmap before releasing the old one: setting the bitmap
    // already held must not free it on the way.
    void reset(Bitmap* shared = nullptr);

    Bitmap* get() const { return bitmap; }
    Bitmap* operator->() const { return bitmap; }
    explicit operator bool() const { return bitmap != nullptr; }

private:
    Bitmap* bitmap = nullptr;
};
