// What the controls tests share beyond tests/fixtures: the fixture pictures
// (resource ids and the colour of every pixel), an editor with a Frame over the
// recording host, a listener that records changes, and a mouse script on top of
// ScriptedMouse.
#pragma once

#include "controls/EditorBase.h"
#include "controls/ValueListener.h"
#include "fixtures/win/MemorySurface.h"
#include "fixtures/win/PixelReader.h"
#include "fixtures/win/ScriptedMouse.h"
#include "gui/GuiTypes.h"
#include "tools/flickhost/window/HostWindow.h"
#include "vst/AudioEffect.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class Canvas;
class Control;
class Frame;

namespace art {

// The pictures of ControlsTest.rc; make-bitmaps.py draws the same colours.
constexpr int32_t kTrack = 201; // 45 x 189, white block at x < 8, y >= 180
constexpr int32_t kHandle = 202; // 45 x 189, white rows 0..3 and a white hole
constexpr int32_t kPicture = 203; // 64 x 48, white block at x < 4, y < 4
constexpr int32_t kStripWidth = 45;
constexpr int32_t kStripHeight = 189;

Colour track(int32_t x, int32_t y);
Colour handle(int32_t x, int32_t y);
Colour picture(int32_t x, int32_t y);
bool isKey(Colour c);

} // namespace art

inline bool sameRgb(Colour a, Colour b) { return a.sameRgb(b); }
inline std::string describe(Colour c) { return PixelReader::describe(c); }

// A block of a window's client area, read through a fresh window DC.
PixelReader readWindow(HWND window, Rect area);

// Records the changes a control reports, and redraws it as the plug-in's editor does.
class RecordingListener : public ValueListener {
public:
    void valueChanged(Canvas* canvas, Control* control) override;

    struct Change {
        int32_t tag;
        float value;
        int32_t beginEditsBefore; // gestures begun and ended when the change arrived
        int32_t endEditsBefore;
    };
    std::vector<Change> changes;
    // What the listener does with the control after recording: the plug-in's
    // editor redraws it; markClean stands in for a draw without pixels.
    enum class Then { redraw, markClean } then = Then::redraw;

    std::vector<float> values() const;
};

// An effect with the recording host, an editor base and, when open, a Frame
// (417 x 403) that the editor holds as the plug-in's does, so the tracking idle
// redraws it. Tests add controls to frame().
class EditorRig {
public:
    EditorRig();
    ~EditorRig();
    EditorRig(const EditorRig&) = delete;
    EditorRig& operator=(const EditorRig&) = delete;

    // A real host window. Tests that drive the cursor and keys (activeAt) use an
    // active top-most one at (100, 100). The others (passive) keep out of their way:
    // far from that cursor and never activated, because under Wine any window that
    // takes the focus or slides under the cursor makes X report its keymap, which
    // lets go of modifiers that an input test pressed with SendInput.
    bool openWindow();
    bool openActiveWindow();
    // A Frame without any window, for tests that only need the editor path.
    void openWithoutWindow();

    Frame* frame() const { return framePtr; }
    EditorBase* editor() const { return editorBase; }
    HWND hostWindow() const { return host ? host->get() : passiveHost ? passiveHost->get() : nullptr; }
    HWND childWindow() const;
    // Screen position of a point in editor (child client) coordinates.
    POINT toScreen(Point p) const;

private:
    class RigEditor : public EditorBase {
    public:
        using EditorBase::EditorBase;
        void adopt(Frame* f) { frame = f; }
    };

    AudioEffect effect;
    RigEditor* editorBase; // owned by the effect, which deletes its editor
    bool attachFrame(HWND parent);

    std::unique_ptr<HostWindow> host;
    std::unique_ptr<HostWindow> passiveHost;
    Frame* framePtr;
};

int countHostCalls(VstInt32 opcode);

// A drag as the canvas sees it: poll n of the buttons gets states[n] (all up once
// the script is done), and the cursor read in pass n (after poll n) gets
// positions[n - 1], the last one repeating.
class MouseScript {
public:
    MouseScript(std::vector<int32_t> states, std::vector<Point> positions);

    int32_t polls() const { return mouse.polls(); }

private:
    void apply(int poll);

    ScriptedMouse mouse;
    std::vector<int32_t> states;
    std::vector<Point> positions;
};
