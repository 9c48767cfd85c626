// A Frame of the toolkit in a real host window, over the editor's background
// picture, with an editor base whose effect reports to the recording host, and a
// listener that records what controls tell it. For tests of single controls,
// compiled with the editor's pictures in the test program itself.
#pragma once

#include "Artwork.h"
#include "controls/EditorBase.h"
#include "controls/ValueListener.h"
#include "fixtures/RecordingHost.h"
#include "fixtures/win/PixelReader.h"
#include "tools/flickhost/window/HostWindow.h"
#include "vst/AudioEffect.h"

#include <functional>
#include <memory>
#include <vector>

class Control;
class View;
class Frame;

class ChangeRecorder : public ValueListener {
public:
    struct Change {
        int32_t tag;
        float value;
    };
    // Redraws the control as the plug-in's editor does.
    void valueChanged(Canvas* canvas, Control* control) override;
    std::vector<Change> changes;
    // Runs inside each change, after recording it.
    std::function<void(Control*)> during;
};

class ToolkitRig {
public:
    ToolkitRig(int32_t x, int32_t y);
    ~ToolkitRig();
    ToolkitRig(const ToolkitRig&) = delete;
    ToolkitRig& operator=(const ToolkitRig&) = delete;

    Frame* frame() const { return framePtr; }
    HWND window() const;
    // Adds the view to the Frame, which takes over the caller's reference.
    void add(View* view);
    // Idles as a host does until nothing is left to draw (the first idle redraws
    // the whole Frame and leaves its views due).
    void settle();
    // Screen position of an editor point.
    POINT toScreen(Point p) const;
    // A button-down message at the point, as a click would send it.
    void click(Point p, UINT message = WM_LBUTTONDOWN);
    PixelReader grab(Rect r) const;
    // The test program's own copy of a picture.
    static const art::Picture& picture(int32_t id);

    ChangeRecorder listener;

private:
    class RigEditor : public EditorBase {
    public:
        using EditorBase::EditorBase;
        void adopt(Frame* f) { frame = f; }
    };

    AudioEffect effect; // deletes its editor
    RigEditor* editor;
    std::unique_ptr<HostWindow> host;
    Frame* framePtr;
};

// Gesture and automation calls the rig's effect made, in order, as (opcode, index).
std::vector<std::pair<VstInt32, VstInt32>> gestures();
