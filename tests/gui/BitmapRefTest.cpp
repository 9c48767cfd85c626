// BitmapRef: one reference for as long as it points at a bitmap, on real
// bitmaps of this program. A bitmap is seen to be freed by its GDI image going.
#include "gui/Bitmap.h"
#include "gui/BitmapRef.h"

#include "GuiArt.h"

#include <gtest/gtest.h>

namespace {

bool imageAlive(HBITMAP image) { return GetObjectType(image) == DWORD{OBJ_BITMAP}; }

TEST(BitmapRef, HoldsOneReferenceFromSettingToReplacement)
{
    Bitmap* first = new Bitmap(art::kPicture.id);
    Bitmap* second = new Bitmap(art::kNoWhite.id);
    {
        BitmapRef ref(first);
        EXPECT_EQ(ref.get(), first);
        EXPECT_EQ(first->getRefCount(), 2);
        ref.reset(second);
        EXPECT_EQ(ref.get(), second);
        EXPECT_EQ(first->getRefCount(), 1);
        EXPECT_EQ(second->getRefCount(), 2);
    }
    EXPECT_EQ(second->getRefCount(), 1);
    first->release();
    second->release();
}

// The holder may be the only one left: then giving the old bitmap back first
// would free the very bitmap it is being set to.
TEST(BitmapRef, SettingTheOnlyHeldBitmapAgainKeepsItAlive)
{
    Bitmap* bitmap = new Bitmap(art::kPicture.id);
    const HBITMAP image = bitmap->getImage();
    ASSERT_TRUE(imageAlive(image));
    BitmapRef ref(bitmap);
    bitmap->release();
    ref.reset(bitmap);
    ASSERT_TRUE(imageAlive(image));
    EXPECT_EQ(ref->getRefCount(), 1);
    ref.reset();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(imageAlive(image));
}

TEST(BitmapRef, TheLastHolderGoingFreesTheBitmap)
{
    Bitmap* bitmap = new Bitmap(art::kPicture.id);
    const HBITMAP image = bitmap->getImage();
    {
        BitmapRef ref(bitmap);
        bitmap->release();
        EXPECT_TRUE(imageAlive(image));
    }
    EXPECT_FALSE(imageAlive(image));
}

TEST(BitmapRef, NoneIsAValue)
{
    BitmapRef ref;
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
    ref.reset(nullptr);
    EXPECT_EQ(ref.get(), nullptr);
    BitmapRef none(nullptr);
    EXPECT_FALSE(none);
}

} // namespace
