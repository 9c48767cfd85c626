// What the Frame and drop tests share: a host-like top-level window, a message
// pump, pixel readback from a window, a view that records what reaches it, an
// effect with an editor over the recording host, and counts of what the process
// holds (windows, GDI objects, the toolkit's window class).
#pragma once

#include "fixtures/win/LiveResources.h"

#include "controls/EditorBase.h"
#include "gui/GuiTypes.h"
#include "gui/View.h"
#include "tools/flickhost/window/HostWindow.h"
#include "vst/AudioEffectX.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fwtest {

// The picture of FrameTest.rc (art/make-background.py): 60 x 40.
constexpr int32_t kBackgroundId = 301;
constexpr int32_t kBackgroundWidth = 60;
constexpr int32_t kBackgroundHeight = 40;
COLORREF backgroundPixel(int32_t x, int32_t y);

// flickhost's host window where these tests want it: tests that move the one
// cursor use (100, 100) and stay on top; the others keep out of its way.
class FrameHost : public HostWindow {
public:
    explicit FrameHost(int32_t x = 700, int32_t y = 100, bool topMost = false, int32_t width = 500,
                       int32_t height = 480)
        : HostWindow(x, y, width, height, HostWindowStyle{"Flickwise test host", topMost, false})
    {
    }
};

// Dispatches every message waiting for this thread.
void pump();
// Pumps for about this long (input from another thread arrives meanwhile).
void pumpFor(DWORD milliseconds);
// A pixel of a window's client area, read from a fresh window DC.
COLORREF pixelAt(HWND window, int32_t x, int32_t y);
// Paints the window now, with a fresh update region over all of it.
void paintNow(HWND window);

// Whether the toolkit's class is registered for moduleInstance.
bool toolkitClassRegistered();

// Records everything that reaches it; draws a solid block of its colour.
class ProbeView : public View {
public:
    explicit ProbeView(const Rect& size, COLORREF colour = RGB(200, 30, 60));
    ~ProbeView() override;

    void draw(Canvas* canvas) override;
    void mouseDown(Canvas* canvas, Point& where) override;
    bool receiveDrop(char** items, int32_t count, DropKind kind, Point& where) override;
    bool wheelTurned(Canvas* canvas, Point& where, float distance) override;
    bool removedFrom(Frame* frame) override;
    bool attachedTo(Frame* frame) override;

    // A count of 0 that leaves the object alive, for the "release at 0" rule.
    void setRefCountForTest(int32_t count) { refCount = count; }
    Frame* frameField() const { return frame; }

    COLORREF colour;
    int32_t draws = 0;
    int32_t mouseDowns = 0;
    Point lastWhere;
    bool lastCanvasHadWindow = false;
    // Drops: answer, and what arrived (copied during the call, as views must).
    bool acceptDrops = false;
    int32_t drops = 0;
    DropKind lastKind = dropFiles;
    int32_t lastCount = -1;
    std::vector<std::string> dropped;
    char* lastFirstItem = nullptr;
    // Wheel.
    bool wheelAnswer = true;
    int32_t wheels = 0;
    float lastDistance = 0.0f;
    int32_t removals = 0;
    int32_t attachments = 0;
    Frame* lastAttachedTo = nullptr;
    // Set to true when the view is destroyed.
    bool* destroyed = nullptr;
    // Runs inside mouseDown (a drag gesture, say).
    void (*onMouseDown)(ProbeView* self, Canvas* canvas) = nullptr;
    int32_t tag = 0;
};

// An editor over the toolkit's base, as a plug-in's editor builds it: its open
// makes the Frame in the host's window, its close destroys it.
class TestEditor : public EditorBase {
public:
    explicit TestEditor(AudioEffect* effect);

    bool open(void* ptr) override;
    void close() override;
    void update() override;
    VstInt32 onKeyDown(VstKeyCode& key) override;
    VstInt32 onKeyUp(VstKeyCode& key) override;

    void adoptFrame(Frame* newFrame) { frame = newFrame; }
    uint32_t lastIdle() const { return lastIdleTicks; }
    const ERect& rectangle() const { return rect; }
    bool updatePending() const { return updateFlag != 0; }
    void* parentWindow() const { return systemWindow; }

    int32_t opens = 0;
    int32_t closes = 0;
    int32_t updates = 0;
    // Null: the base's answer.
    const VstInt32* keyAnswer = nullptr;
    std::vector<VstKeyCode> keysDown;
    std::vector<VstKeyCode> keysUp;
    // Views that open adds to the Frame (made anew at each open).
    ProbeView* probe = nullptr;
};

// An effect on the project's VST layer, with (or without) a TestEditor, talking
// to the recording host. The dispatcher is reached through the AEffect record.
class TestEffect : public AudioEffectX {
public:
    explicit TestEffect(bool withEditor = true);

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    TestEditor* testEditor() const { return static_cast<TestEditor*>(getEditor()); }
};

} // namespace fwtest
