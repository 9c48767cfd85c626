// The drop target's life with its Frame, its COM counting, and the effects it
// shows while data is dragged over the window.
#include "DropFixture.h"
#include "TestDataObject.h"

using namespace fwtest;

namespace {

// Tells when the target destroys itself.
class WatchedTarget : public DropTarget {
public:
    // The flag belongs to the caller and must outlive the object, because the destructor writes to
    // it.
    WatchedTarget(bool* destroyed) : DropTarget(nullptr), destroyed(destroyed) {}
    ~WatchedTarget() override { *destroyed = true; }
    bool* destroyed;
};

TEST_F(DropTest, TheFrameRegistersItsTargetWithItsWindowAndRevokesItWhenDestroyed)
{
    EXPECT_TRUE(frame->isDropEnabled());
    auto* ours = static_cast<DropTarget*>(target);
    EXPECT_EQ(ours->getFrame(), frame.get());
    // OLE accepts one target per window, so this refusal proves that the frame has already
    // registered.
    EXPECT_EQ(RegisterDragDrop(frame->getWindow(), target), DRAGDROP_E_ALREADYREGISTERED);

    target->AddRef(); // keep it alive to see what the others hold
    // The test's own reference is subtracted. How many OLE and the frame hold together is left
    // open; at least one must exist.
    const int32_t othersHold = ours->getRefCount() - 1;
    EXPECT_GE(othersHold, 1);
    frame.reset();
    EXPECT_EQ(ours->getFrame(), nullptr) << "cut off from the Frame that is gone";
    // Release returns the references left, so 0 means the test held the last one.
    EXPECT_EQ(target->Release(), 0u) << "OLE and the Frame gave back every reference";
}

TEST_F(DropTest, SetDropEnabledRegistersOnceAndRevokesOnce)
{
    EXPECT_TRUE(frame->setDropEnabled(true));
    EXPECT_EQ(registeredTarget(frame->getWindow()), target) << "the same target, no second one";

    // With this extra reference the pointer stays valid after the revoke, and the Release below
    // can show that nobody else still holds one.
    target->AddRef();
    EXPECT_TRUE(frame->setDropEnabled(false));
    EXPECT_FALSE(frame->isDropEnabled());
    EXPECT_EQ(registeredTarget(frame->getWindow()), nullptr);
    EXPECT_EQ(target->Release(), 0u);
    EXPECT_TRUE(frame->setDropEnabled(false)) << "nothing to revoke";

    EXPECT_TRUE(frame->setDropEnabled(true));
    // The former target is destroyed by now and a new one may get the same address, so this checks
    // for a registration without comparing pointers.
    EXPECT_NE(registeredTarget(frame->getWindow()), nullptr);
    EXPECT_TRUE(frame->isDropEnabled());
}

TEST_F(DropTest, AHostThatDestroysItsWindowFirstTakesTheRegistrationWithIt)
{
    target->AddRef();
    auto* ours = static_cast<DropTarget*>(target);
    // The window goes while the frame object still exists, so the frame must let go of its target
    // at this point and not wait for its destructor.
    host.destroy();
    EXPECT_FALSE(frame->isDropEnabled());
    EXPECT_EQ(ours->getFrame(), nullptr);
    EXPECT_EQ(target->Release(), 0u) << "nothing left registered for a dead window";
    // Destroying the frame now must cope with a window and a registration that are already gone.
    frame.reset();
}

TEST(DropTargetCountingTest, QueryInterfaceAddRefAndReleaseCountAndTheLastReleaseDestroys)
{
    bool destroyed = false;
    auto* target = new WatchedTarget(&destroyed);
    EXPECT_EQ(target->getRefCount(), 0) << "whoever registers it takes the first reference";
    EXPECT_EQ(target->AddRef(), 1u);

    // A non-null start value makes sure that the pointer compared below was really written by the
    // call.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(target->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, static_cast<IDropTarget*>(target));
    EXPECT_EQ(target->QueryInterface(IID_IDropTarget, &out), S_OK);
    EXPECT_EQ(out, static_cast<IDropTarget*>(target));
    // One AddRef and two successful queries make 3. A query that hands out a pointer also takes a
    // reference for the caller.
    EXPECT_EQ(target->getRefCount(), 3);
    // The pointer still holds the target from the query before, so the null below shows that a
    // refusal clears it. The count stays at 3.
    EXPECT_EQ(target->QueryInterface(IID_IDataObject, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(target->QueryInterface(IID_IDropTarget, nullptr), E_POINTER);
    EXPECT_EQ(target->getRefCount(), 3);

    EXPECT_EQ(target->Release(), 2u);
    EXPECT_EQ(target->Release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(target->Release(), 0u) << "the count comes from a local, after the object is gone";
    EXPECT_TRUE(destroyed);
}

// "neither" is a data object without a usable format, while "none" stands for a null data object.
enum class Offer { text, files, both, neither, none };

// The caller owns the reference it gets and must release it, except for Offer::none, where the
// object is released here and null returned.
IDataObject* makeData(Offer offer)
{
    auto* data = new TestDataObject;
    if (offer == Offer::text || offer == Offer::both)
        data->offerText("dragged");
    if (offer == Offer::files || offer == Offer::both)
        data->offerFiles({"C:\\a.txt"});
    if (offer == Offer::none) {
        data->Release();
        return nullptr;
    }
    return data;
}

TEST_F(DropTest, TextAndFilesGiveCopyWithControlAndMoveWithoutIt)
{
    const struct {
        const char* name;
        Offer offer;
        DWORD keys;
        DWORD expected;
    } cases[] = {
        {"text", Offer::text, MK_LBUTTON, DROPEFFECT_MOVE},
        {"text with Control", Offer::text, MK_LBUTTON | MK_CONTROL, DROPEFFECT_COPY},
        {"files", Offer::files, MK_LBUTTON, DROPEFFECT_MOVE},
        {"files with Control", Offer::files, MK_CONTROL, DROPEFFECT_COPY},
        {"both", Offer::both, MK_SHIFT, DROPEFFECT_MOVE},
        {"neither format", Offer::neither, MK_CONTROL, DROPEFFECT_NONE},
        {"no data object", Offer::none, MK_CONTROL, DROPEFFECT_NONE},
    };
    for (const auto& c : cases) {
        IDataObject* data = makeData(c.offer);
        EXPECT_EQ(dragEnter(data, c.keys), c.expected) << c.name;
        // DragOver receives no data object, so it has to rely on what DragEnter found out about
        // the formats.
        EXPECT_EQ(dragOver(c.keys), c.expected) << c.name;
        // The XOR flips Control and leaves the other keys: MK_LBUTTON becomes MK_LBUTTON with
        // MK_CONTROL, so move turns into copy. Unusable data stays at none either way.
        EXPECT_EQ(dragOver(c.keys ^ MK_CONTROL), c.expected == DROPEFFECT_NONE   ? DROPEFFECT_NONE
                                                 : c.expected == DROPEFFECT_COPY ? DROPEFFECT_MOVE
                                                                                 : DROPEFFECT_COPY)
            << c.name << ": Control toggled during the drag";
        EXPECT_EQ(target->DragLeave(), S_OK);
        if (data)
            data->Release();
    }
}

TEST_F(DropTest, AnEffectTheSourceDoesNotAllowFallsBackToTheOtherOne)
{
    IDataObject* data = makeData(Offer::text);
    // Without Control the target would choose move, but the source allows copy alone, so copy is
    // taken.
    EXPECT_EQ(dragEnter(data, 0, DROPEFFECT_COPY), DROPEFFECT_COPY) << "a copy-only source still gets its drop";
    // The reverse case: Control asks for copy, and move is what the source allows. Link is no
    // substitute for either, so the next call gives none.
    EXPECT_EQ(dragOver(MK_CONTROL, DROPEFFECT_MOVE), DROPEFFECT_MOVE);
    EXPECT_EQ(dragOver(0, DROPEFFECT_LINK), DROPEFFECT_NONE);
    EXPECT_EQ(dragOver(0, DROPEFFECT_NONE), DROPEFFECT_NONE);
    data->Release();
}

TEST_F(DropTest, DragOverWithoutDragEnterUsesTheLastAcceptValue)
{
    EXPECT_EQ(dragOver(0), DROPEFFECT_NONE) << "a new target accepts nothing";
    IDataObject* text = makeData(Offer::text);
    dragEnter(text, 0);
    target->DragLeave();
    EXPECT_EQ(dragOver(0), DROPEFFECT_MOVE) << "DragLeave keeps the accept flag";
    IDataObject* neither = makeData(Offer::neither);
    // A new DragEnter replaces the flag kept from the text drag, so data without a usable format
    // turns acceptance off again.
    dragEnter(neither, 0);
    EXPECT_EQ(dragOver(MK_CONTROL), DROPEFFECT_NONE);
    text->Release();
    neither->Release();
    DWORD* noEffect = nullptr;
    EXPECT_EQ(target->DragOver(0, POINTL{0, 0}, noEffect), S_OK) << "a null effect pointer is ignored";
    EXPECT_EQ(target->DragEnter(nullptr, 0, POINTL{0, 0}, noEffect), S_OK);
}

} // namespace
