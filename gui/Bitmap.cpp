#include "Bitmap.h"

void Bitmap::retain() { ++refCount; }

void Bitmap::release()
{
    if (refCount <= 0)
        return;
    // Nothing of this object is touched once it is deleted.
    if (--refCount == 0)
        delete this;
}
