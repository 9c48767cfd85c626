// A Frame in a host window with its registered drop target, and a view that
// takes drops wherever the cursor happens to be.
#pragma once

#include "TestDataObject.h"
#include "frame/FrameFixture.h"
#include "gui/win32/DropTarget.h"
#include "gui/Frame.h"

#include <gtest/gtest.h>

#include <memory>

namespace fwtest {

// Where Wine keeps a window's registered target (same process).
inline IDropTarget* registeredTarget(HWND window)
{
    return window ? static_cast<IDropTarget*>(GetPropA(window, "OleDropTargetInterface")) : nullptr;
}

// The test's reference to a data object of its own.
struct Data {
    TestDataObject* object = new TestDataObject;
    Data() = default;
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ~Data() { object->Release(); }
    TestDataObject* operator->() const { return object; }
};

class DropTest : public ::testing::Test {
protected:
    // Tests that use the cursor take the top-most host at (100, 100).
    explicit DropTest(int32_t x = 700, int32_t y = 100, bool topMost = false) : host(x, y, topMost) {}

    void SetUp() override
    {
        ASSERT_NE(host.get(), nullptr) << "GetLastError " << GetLastError();
        frame = std::make_unique<Frame>(Rect{0, 0, 417, 403}, host.get(), nullptr);
        // Covers every point: the cursor may be anywhere while other tests run.
        view = new ProbeView(Rect{-100000, -100000, 100000, 100000});
        view->acceptDrops = true;
        frame->addView(view);
        target = registeredTarget(frame->getWindow());
        ASSERT_NE(target, nullptr);
    }

    // DROPEFFECT_* the target sets, starting from what the source allows.
    DWORD dragEnter(IDataObject* data, DWORD keys, DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK)
    {
        DWORD effect = allowed;
        EXPECT_EQ(target->DragEnter(data, keys, POINTL{0, 0}, &effect), S_OK);
        return effect;
    }
    DWORD dragOver(DWORD keys, DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK)
    {
        DWORD effect = allowed;
        EXPECT_EQ(target->DragOver(keys, POINTL{0, 0}, &effect), S_OK);
        return effect;
    }
    // Drop with what a source allows; lastEffect gets what the target reports.
    HRESULT drop(IDataObject* data)
    {
        lastEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        return target->Drop(data, 0, POINTL{0, 0}, &lastEffect);
    }

    FrameHost host;
    std::unique_ptr<Frame> frame;
    ProbeView* view = nullptr;
    IDropTarget* target = nullptr;
    DWORD lastEffect = 0;
};

} // namespace fwtest
