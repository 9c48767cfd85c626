/*
 * Keeps the shared bitmap's count balanced: the destructor is a reset to none, which releases what
 * is held.
 */
#include "BitmapRef.h"

#include "Bitmap.h"

BitmapRef::BitmapRef(Bitmap* shared) : bitmap(shared)
{
    if (bitmap)
        bitmap->retain();
}

BitmapRef::~BitmapRef() { reset(); }

void BitmapRef::reset(Bitmap* shared)
{
    if (shared)
        shared->retain();
    Bitmap* old = bitmap;
    bitmap = shared;
    if (old)
        old->release();
}
