// What a drop hands to the views, and what it gives back to the data source,
// for good data and for bad.
#include "DropFixture.h"
#include "TestDataObject.h"

#include "gui/win32/ResolveShortcut.h"

#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

using namespace fwtest;

namespace {

// Freed memory reads as an invalid handle; owned memory is still there and unlocked.
bool isFreed(HGLOBAL memory) { return GlobalFlags(memory) == GMEM_INVALID_HANDLE; }
// The lock count sits in the low bits of the flags, so the mask drops the rest. A freed handle
// also yields 0 here, so check isFreed first where that matters.
UINT lockCount(HGLOBAL memory) { return GlobalFlags(memory) & GMEM_LOCKCOUNT; }

TEST_F(DropTest, TextArrivesAsOnePointerToTheLockedMemoryAndTheBlockSize)
{
    Data data;
    // When a medium names an owner, releasing it calls the owner's Release instead of GlobalFree,
    // so the block can be examined after the drop.
    MediumOwner owner; // keeps the memory alive after the drop, to look at it
    data->owner = &owner;
    data->offerText("hello drop");
    EXPECT_EQ(drop(data.object), S_OK);

    ASSERT_EQ(view->drops, 1);
    EXPECT_EQ(view->lastKind, dropText);
    EXPECT_EQ(view->lastCount, 11) << "the block's size, zero included";
    EXPECT_EQ(view->dropped, (std::vector<std::string>{"hello drop"}));
    ASSERT_EQ(data->handedOut.size(), 1u);
    HGLOBAL memory = data->handedOut[0];
    // Locking again gives the block's address to compare with the pointer the view saw. The unlock
    // below takes this extra lock back before the count is checked.
    EXPECT_EQ(view->lastFirstItem, GlobalLock(memory)) << "terminated text is handed on where it lies";
    GlobalUnlock(memory);
    EXPECT_EQ(lockCount(memory), 0u) << "unlocked after the drop";
    EXPECT_EQ(owner.releases, 1) << "given back to its owner";
    EXPECT_FALSE(isFreed(memory)) << "an owned medium is not freed by the target";
    // Neither the target nor the counting owner has freed the block, so the test must do it.
    GlobalFree(memory);
    EXPECT_EQ(data->asked, (std::vector<CLIPFORMAT>{CF_TEXT}));
}

TEST_F(DropTest, MemoryWithoutOwnerIsFreedByTheTarget)
{
    Data data;
    data->offerText("free me");
    drop(data.object);
    ASSERT_EQ(data->handedOut.size(), 1u);
    // The handle is just queried for its flags; its memory must not be read any more.
    EXPECT_TRUE(isFreed(data->handedOut[0]));
    EXPECT_EQ(view->dropped, (std::vector<std::string>{"free me"}));
}

TEST_F(DropTest, DataWithBothFormatsIsTakenAsText)
{
    Data data;
    data->offerText("words");
    data->offerFiles({"C:\\x.txt"});
    drop(data.object);
    EXPECT_EQ(view->lastKind, dropText);
    EXPECT_EQ(view->drops, 1);
    // Once text has arrived the file list is not even requested, which is why CF_HDROP is missing
    // here.
    EXPECT_EQ(data->asked, (std::vector<CLIPFORMAT>{CF_TEXT}));
}

TEST_F(DropTest, FilesArriveAsZeroTerminatedPathsWithTheirCount)
{
    // A file list can store its names as ANSI or as wide characters. Both must reach the view as
    // the same char strings.
    for (bool wide : {false, true}) {
        Data data;
        data->offerFiles({"C:\\one.txt", "C:\\some dir\\two.wav", "D:\\three"}, wide);
        // The view outlives the loop pass, so its count starts again for each layout.
        view->drops = 0;
        EXPECT_EQ(drop(data.object), S_OK);
        ASSERT_EQ(view->drops, 1) << (wide ? "wide" : "ansi");
        EXPECT_EQ(view->lastKind, dropFiles);
        EXPECT_EQ(view->lastCount, 3);
        EXPECT_EQ(view->dropped, (std::vector<std::string>{"C:\\one.txt", "C:\\some dir\\two.wav", "D:\\three"}));
        EXPECT_EQ(data->asked, (std::vector<CLIPFORMAT>{CF_TEXT, CF_HDROP})) << "text first";
        EXPECT_TRUE(isFreed(data->handedOut[0]));
    }
}

TEST_F(DropTest, AFileListWithAnOwnerIsGivenBackToItAndLeftUnlocked)
{
    Data data;
    MediumOwner owner;
    data->owner = &owner;
    data->offerFiles({"C:\\kept.txt"});
    drop(data.object);
    EXPECT_EQ(view->dropped, (std::vector<std::string>{"C:\\kept.txt"}));
    ASSERT_EQ(data->handedOut.size(), 1u);
    HGLOBAL memory = data->handedOut[0];
    EXPECT_EQ(owner.releases, 1);
    // This has to stop the test before the lock check: a freed handle's flags masked with
    // GMEM_LOCKCOUNT give 0 and would pass as unlocked.
    ASSERT_FALSE(isFreed(memory));
    EXPECT_EQ(lockCount(memory), 0u);
    GlobalFree(memory);
}

TEST_F(DropTest, NamesThatDoNotFitTheBufferWholeAreLeftOut)
{
    // The limit is 1024 bytes with the closing zero: 3 + 1020 characters and a zero fill it
    // exactly, while 3 + 1021 would need 1025.
    const std::string fits = "C:\\" + std::string(1020, 'f'); // 1023 characters
    const std::string exactly = "C:\\" + std::string(1021, 'e'); // 1024: no room for the zero
    const std::string longer = "C:\\" + std::string(1500, 'l');
    Data data;
    // The names that are too long stand between good ones, so skipping one must neither end the
    // reading nor leave a gap. Five are offered and three arrive.
    data->offerFiles({"C:\\first", exactly, fits, longer, "C:\\last"});
    drop(data.object);
    ASSERT_EQ(view->drops, 1);
    EXPECT_EQ(view->lastCount, 3) << "the names actually read";
    ASSERT_EQ(view->dropped.size(), 3u);
    EXPECT_EQ(view->dropped[0], "C:\\first");
    EXPECT_EQ(view->dropped[1], fits);
    EXPECT_EQ(view->dropped[2], "C:\\last");
}

TEST_F(DropTest, ThreeFilesOfWhichOneCannotBeReadHandOnTwo)
{
    Data data;
    // The middle name has 2003 characters. The count must follow the names handed on, not the
    // three in the list, or a view would read past the last pointer.
    data->offerFiles({"C:\\a.txt", "C:\\" + std::string(2000, 'x'), "C:\\c.txt"});
    drop(data.object);
    EXPECT_EQ(view->lastCount, 2);
    EXPECT_EQ(view->dropped, (std::vector<std::string>{"C:\\a.txt", "C:\\c.txt"}));
}

TEST_F(DropTest, ThousandsOfFilesArriveInOrder)
{
    std::vector<std::string> names;
    // The number in each name makes a lost, repeated or swapped entry show up in the comparison of
    // the whole list.
    for (int32_t i = 0; i < 5000; ++i)
        names.push_back("C:\\drop\\file " + std::to_string(i) + ".wav");
    Data data;
    data->offerFiles(names);
    drop(data.object);
    EXPECT_EQ(view->lastCount, 5000);
    EXPECT_EQ(view->dropped, names);
}

TEST_F(DropTest, TheResultIsOkWhateverTheViewsDoAndTheSourceHearsCopyOrNothing)
{
    for (bool accepts : {true, false}) {
        view->acceptDrops = accepts;
        // The views copy what they take: a "move" could make the source delete the original.
        const DWORD expected = accepts ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        Data data;
        data->offerText("x");
        EXPECT_EQ(drop(data.object), S_OK);
        // drop() starts the effect at copy and move together, so either expected value proves that
        // the target wrote its own answer.
        EXPECT_EQ(lastEffect, expected);
        Data files;
        files->offerFiles({"C:\\x"});
        EXPECT_EQ(drop(files.object), S_OK);
        EXPECT_EQ(lastEffect, expected);
        EXPECT_TRUE(isFreed(files->handedOut[0]));
    }
    // Two passes with two drops each make 4: a view that refuses a drop has still been asked.
    EXPECT_EQ(view->drops, 4);
}

TEST_F(DropTest, TextWithoutAZeroIsHandedOnAsATerminatedCopyOfTheWholeBlock)
{
    Data data;
    MediumOwner owner;
    data->owner = &owner;
    // The explicit length gives a block of 7 bytes with no zero, so the count is 7 here, where the
    // terminated text of 10 characters gave 11.
    data->offerText(std::string("no zero", 7));
    drop(data.object);
    ASSERT_EQ(view->drops, 1);
    EXPECT_EQ(view->lastCount, 7);
    EXPECT_EQ(view->dropped, (std::vector<std::string>{"no zero"})) << "read up to a zero that is there";
    HGLOBAL memory = data->handedOut[0];
    // Writing a zero behind the last byte would overrun the source's block, so the view must see
    // another address than the locked one.
    EXPECT_NE(view->lastFirstItem, GlobalLock(memory)) << "a copy, not the block itself";
    GlobalUnlock(memory);
    EXPECT_EQ(lockCount(memory), 0u);
    GlobalFree(memory);
}

TEST_F(DropTest, BadDataReachesNoViewAndLeaksNothing)
{
    DROPFILES header{};
    // pFiles is the offset of the first name from the start of the block, so this value puts the
    // names right behind the header.
    header.pFiles = sizeof header;
    const std::string head(reinterpret_cast<const char*>(&header), sizeof header);
    DROPFILES outside = header;
    outside.pFiles = 4096;
    // The names are built with explicit lengths because they contain zeros: 5 keeps "C:\a" and one
    // zero, 6 keeps the second zero that closes a list.
    const struct {
        const char* name;
        bool text;
        std::string bytes;
    } cases[] = {
        {"empty text block", true, std::string()},
        {"empty file block", false, std::string()},
        {"file block shorter than its header", false, head.substr(0, 10)},
        {"file list without its closing zeros", false, head + "C:\\never-ends"},
        {"file list with one zero only", false, head + std::string("C:\\a\0", 5)},
        {"file list starting past the block", false,
         std::string(reinterpret_cast<const char*>(&outside), sizeof outside) + std::string("C:\\a\0\0", 6)},
        {"file list of no names", false, head + std::string("\0\0", 2)},
    };
    for (const auto& c : cases) {
        Data data;
        if (c.text)
            data->offerText(c.bytes);
        else
            data->offerRawFileBlock(c.bytes);
        // Clearing the count lets each case prove by itself that the view was not called.
        view->drops = 0;
        EXPECT_EQ(drop(data.object), S_OK) << c.name;
        EXPECT_EQ(view->drops, 0) << c.name;
        EXPECT_EQ(lastEffect, static_cast<DWORD>(DROPEFFECT_NONE)) << c.name;
        for (HGLOBAL memory : data->handedOut)
            EXPECT_TRUE(isFreed(memory)) << c.name;
    }
}

TEST_F(DropTest, FailingGetDataOrAnOddMediumDeliversNothing)
{
    Data failing;
    failing->offerText("x");
    failing->offerFiles({"C:\\x"});
    // Both formats are on offer but fetching them fails, so the target goes on from text to files
    // and ends with nothing to release.
    failing->failGetData = true;
    EXPECT_EQ(drop(failing.object), S_OK);
    EXPECT_EQ(failing->asked, (std::vector<CLIPFORMAT>{CF_TEXT, CF_HDROP})) << "both asked, both failed";
    EXPECT_TRUE(failing->handedOut.empty());

    Data odd;
    MediumOwner owner;
    odd->owner = &owner;
    // The call succeeds but brings no memory. The target must skip the delivery and still release
    // the medium, or the owner's reference would leak.
    odd->handNullMedium = true;
    odd->offerText("x");
    EXPECT_EQ(drop(odd.object), S_OK);
    EXPECT_EQ(owner.releases, 1) << "even a medium without memory is given back";
    EXPECT_EQ(view->drops, 0);
    EXPECT_EQ(drop(nullptr), S_OK);
    EXPECT_EQ(view->drops, 0);
}

TEST_F(DropTest, ATargetCutOffFromItsFrameDoesNothing)
{
    // This reference keeps the target alive once the frame has dropped its own; without it the
    // Drop call below would use a destroyed object.
    target->AddRef();
    frame.reset();
    Data data;
    data->offerText("late");
    EXPECT_EQ(target->Drop(data.object, 0, POINTL{0, 0}, nullptr), S_OK);
    // An empty list shows that the target turned back before asking for data, not after a failed
    // delivery.
    EXPECT_TRUE(data->asked.empty());
    target->Release();
}

} // namespace
