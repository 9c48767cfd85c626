/*
 * Gives the tests real windows to look at and objects that record what reaches them. The effect's
 * dispatch calls through its AEffect record as a host would, and opening the editor that way
 * builds a Frame in the host's window with a ProbeView inside. The probe then counts draws,
 * clicks, wheel turns and drops and keeps their arguments for the test to compare. Closing the
 * editor deletes the Frame and the probe with it, so probe results must be read before that.
 */
#include "FrameFixture.h"

#include "fixtures/RecordingHost.h"
#include "gui/Canvas.h"
#include "gui/Frame.h"
#include "gui/win32/WindowClass.h"
#include "module/ModuleInstance.h"

#include <cstring>

namespace fwtest {

// Within the 60 x 40 picture each channel stays between 0 and 255: (59, 39) gives RGB(71, 161,
// 40).
COLORREF backgroundPixel(int32_t x, int32_t y) { return RGB(12 + x, 200 - y, 40); }

void pump() { HostWindow::pump(); }

void pumpFor(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    do {
        pump();
        // The short sleep gives other threads time to queue input. The unsigned subtraction below
        // stays right when the tick count wraps to zero.
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
    // Takes what arrived during the last sleep.
    pump();
}

COLORREF pixelAt(HWND window, int32_t x, int32_t y)
{
    HDC dc = GetDC(window);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

void paintNow(HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

bool toolkitClassRegistered()
{
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    return GetClassInfoExA(moduleInstance, windowClassName(), &info) != 0;
}

ProbeView::ProbeView(const Rect& size, COLORREF colour) : View(size), colour(colour) {}

ProbeView::~ProbeView()
{
    // The flag belongs to the test and must outlive the view.
    if (destroyed)
        *destroyed = true;
}

void ProbeView::draw(Canvas* canvas)
{
    // Counted before the canvas check, so a call without a device context still shows.
    ++draws;
    if (!canvas || !canvas->getDeviceContext())
        return;
    // Straight GDI, so these tests see the Frame's routing and nothing of the canvas's own drawing.
    RECT block{size.left, size.top, size.right, size.bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    // FillRect leaves out the right and bottom edges, although hit tests count them as inside.
    FillRect(canvas->getDeviceContext(), &block, brush);
    DeleteObject(brush);
}

void ProbeView::mouseDown(Canvas* canvas, Point& where)
{
    ++mouseDowns;
    lastWhere = where;
    lastCanvasHadWindow = canvas && canvas->getWindow() && canvas->getDeviceContext();
    if (onMouseDown)
        onMouseDown(this, canvas);
}

bool ProbeView::receiveDrop(char** items, int32_t count, DropKind kind, Point& where)
{
    ++drops;
    lastKind = kind;
    lastCount = count;
    lastWhere = where;
    dropped.clear();
    // Kept as an address to compare; the text itself is copied into dropped.
    lastFirstItem = count > 0 && items ? items[0] : nullptr;
    if (kind == dropText && count > 0)
        dropped.emplace_back(items[0]); // read as a naive view would: up to the zero
    if (kind == dropFiles)
        for (int32_t i = 0; i < count; ++i)
            dropped.emplace_back(items[i]);
    return acceptDrops;
}

bool ProbeView::wheelTurned(Canvas* canvas, Point& where, float distance)
{
    ++wheels;
    lastWhere = where;
    lastDistance = distance;
    lastCanvasHadWindow = canvas && canvas->getWindow() && canvas->getDeviceContext();
    return wheelAnswer;
}

bool ProbeView::removedFrom(Frame*)
{
    ++removals;
    return true;
}

bool ProbeView::attachedTo(Frame* f)
{
    ++attachments;
    lastAttachedTo = f;
    return true;
}

// ERect runs top, left, bottom, right, so this is 417 wide and 403 high.
TestEditor::TestEditor(AudioEffect* effect) : EditorBase(effect) { rect = ERect{0, 0, 403, 417}; }

bool TestEditor::open(void* ptr)
{
    EditorBase::open(ptr);
    ++opens;
    Rect size{rect.left, rect.top, rect.right, rect.bottom};
    frame = new Frame(size, static_cast<HWND>(ptr), this);
    probe = new ProbeView(Rect{10, 10, 110, 110});
    frame->addView(probe);
    return true;
}

void TestEditor::close()
{
    ++closes;
    // The Frame deletes its views, so probe dangles from here until it is cleared.
    delete frame;
    frame = nullptr;
    probe = nullptr;
}

void TestEditor::update() { ++updates; }

VstInt32 TestEditor::onKeyDown(VstKeyCode& key)
{
    keysDown.push_back(key);
    return keyAnswer ? *keyAnswer : EditorBase::onKeyDown(key);
}

VstInt32 TestEditor::onKeyUp(VstKeyCode& key)
{
    keysUp.push_back(key);
    return keyAnswer ? *keyAnswer : EditorBase::onKeyUp(key);
}

TestEffect::TestEffect(bool withEditor) : AudioEffectX(RecordingHost::callback, 1, 3)
{
    if (withEditor)
        new TestEditor(this); // registers itself; the effect deletes it
}

VstIntPtr TestEffect::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    AEffect* record = getAeffect();
    return record->dispatcher(record, opcode, index, value, ptr, opt);
}

} // namespace fwtest
