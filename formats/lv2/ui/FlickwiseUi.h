// The LV2 UI: the plug-in's editor inside the host's window (ui:parent), its
// changes written to the control ports through the host's write function,
// gestures through ui:touch when the host offers it, and the host's values
// coming in through port_event. GUI thread only: the host's UI thread.
#pragma once

#include "controls/EditHost.h"
#include "editor/FlickwiseEditor.h"
#include "effect/Parameters.h"

#include <lv2/ui/ui.h>

class FlickwiseUi final : public EditHost {
public:
    // touch may be null: the host then hears no gestures.
    FlickwiseUi(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch);
    ~FlickwiseUi();
    FlickwiseUi(const FlickwiseUi&) = delete;
    FlickwiseUi& operator=(const FlickwiseUi&) = delete;

    // Makes the editor's window inside parent; false when none could be made.
    bool open(void* parent);
    // The X window, for the host to embed.
    LV2UI_Widget widget() const;
    // A control port's value from the host; anything else is ignored.
    void portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);
    // Reads the window's events and draws what changed; non-zero once the
    // window is gone, as the idle interface asks.
    int idle();

    float parameterValue(int32_t index) override;
    void setParameterValue(int32_t index, float value) override;
    bool beginGesture(int32_t index) override;
    bool endGesture(int32_t index) override;
    void hostIdle() override;

    FlickwiseEditor& getEditor() { return editor; }

private:
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch;
    // The last value of each control port, from the host or from the user.
    float values[kNumParams];
    FlickwiseEditor editor;
};
