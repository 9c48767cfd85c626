// Drops with the display's one cursor: the position a view gets, and a real drag
// through OLE's DoDragDrop driven by SendInput from a second thread.
#include "DropFixture.h"

#include "tools/flickhost/window/InputSender.h"

#include <atomic>
#include <thread>

using namespace fwtest;

namespace {

// Ends the drag when the left button goes up, as a drag source does.
class TestDropSource : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override
    {
        // Both identities share one pointer, since the class has a single base. Any other
        // interface id gets a null pointer and E_NOINTERFACE.
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropSource)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The object is a local of the test, so these fixed counts steer nothing: no Release destroys
    // it, and the test must outlive the drag.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        // Escape is tested first, so a cancel wins even when the button is already up.
        if (escape)
            return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

class DragDropInputTest : public DropTest {
protected:
    DragDropInputTest() : DropTest(100, 100, true) {}

    void SetUp() override
    {
        DropTest::SetUp();
        SetForegroundWindow(host.get());
        paintNow(frame->getWindow());
        pump();
        // A view of its own size this time: the position must be right.
        area = Rect{100, 100, 300, 250};
        // This replaces the fixture's huge rectangle, so that points outside it can miss the view.
        view->setSize(area);
    }
    void TearDown() override { SetCursorPos(5, 5); }

    // Turns a point in the frame's client coordinates into screen coordinates, which the cursor
    // calls need.
    POINT screenOf(int32_t x, int32_t y) const
    {
        POINT p{x, y};
        ClientToScreen(frame->getWindow(), &p);
        return p;
    }

    Rect area;
};

TEST_F(DragDropInputTest, ADropLandsAtTheCursorPositionInTheChildWindow)
{
    // The right and bottom edges count as inside: (300, 250) still reaches the view, while 301 or
    // 99 is one pixel out.
    const struct {
        int32_t x, y;
        bool reaches;
    } points[] = {{100, 100, true}, {300, 250, true}, {200, 175, true}, {301, 250, false}, {99, 100, false}};
    for (const auto& p : points) {
        POINT screen = screenOf(p.x, p.y);
        // drop() passes (0, 0) as its point, so the position the view reports can come only from
        // the real cursor set here.
        SetCursorPos(screen.x, screen.y);
        Data data;
        data->offerText("here");
        view->drops = 0;
        drop(data.object);
        ASSERT_EQ(view->drops, p.reaches ? 1 : 0) << p.x << "," << p.y;
        if (p.reaches) {
            EXPECT_EQ(view->lastWhere.x, p.x);
            EXPECT_EQ(view->lastWhere.y, p.y);
        }
    }
}

TEST_F(DragDropInputTest, ARealDragThroughDoDragDropDropsTheTextOnTheView)
{
    Data data;
    data->offerText("hello drop");
    TestDropSource source;
    InputSender input;
    // Press outside the editor, in the host's own client area.
    RECT client;
    GetClientRect(host.get(), &client);
    POINT start{client.right - 20, client.bottom - 20};
    ClientToScreen(host.get(), &start);
    input.moveTo(start);
    input.press(InputSender::Button::left);
    // The press has to be in effect before DoDragDrop starts, because QueryContinueDrag takes a
    // missing MK_LBUTTON as a drop.
    pumpFor(100);

    const POINT end = screenOf(200, 150);
    std::atomic<bool> done{false};
    // DoDragDrop holds this thread until the drag ends, so a second one must supply the input. It
    // captures locals by reference and is joined before they go.
    std::thread mover([&] {
        Sleep(50);
        for (int32_t step = 1; step <= 5; ++step) {
            // Multiplying before dividing makes step 5 land exactly on the end: for a distance of
            // 203, step 1 gives 40 and step 5 gives 1015 / 5 = 203.
            POINT p{start.x + (end.x - start.x) * step / 5, start.y + (end.y - start.y) * step / 5};
            input.moveTo(p);
            Sleep(30);
        }
        Sleep(50);
        input.release(InputSender::Button::left);
        // Should the drag miss the release, cancel it: a failure, not a hang.
        for (int32_t wait = 0; wait < 60 && !done; ++wait)
            Sleep(50);
        // By now up to 60 waits of 50 ms, three seconds, have passed. Escape makes the source
        // return DRAGDROP_S_CANCEL, which fails the result check below.
        if (!done) {
            input.pressKey(VK_ESCAPE);
            input.releaseKey(VK_ESCAPE);
        }
    });
    DWORD effect = DROPEFFECT_NONE;
    HRESULT result = DoDragDrop(data.object, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    done = true;
    // Joining first means the mover has finished with the input sender before its failure text is
    // read.
    mover.join();
    pump();
    EXPECT_EQ(input.failure(), "");

    EXPECT_EQ(result, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY)) << "the view took a copy";
    ASSERT_EQ(view->drops, 1);
    EXPECT_EQ(view->lastKind, dropText);
    EXPECT_EQ(view->lastCount, 11);
    EXPECT_EQ(view->dropped, (std::vector<std::string>{"hello drop"}));
    EXPECT_EQ(view->lastWhere.x, 200);
    EXPECT_EQ(view->lastWhere.y, 150);
    for (HGLOBAL memory : data->handedOut)
        EXPECT_EQ(GlobalFlags(memory), static_cast<UINT>(GMEM_INVALID_HANDLE)) << "every copy was freed";
}

} // namespace
