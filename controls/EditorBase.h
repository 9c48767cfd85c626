// The toolkit's editor: what the host opens, idles and closes. Keeps the host
// and the window alive while a control tracks the mouse. GUI thread, except
// setParameter, which runs on whichever thread set the parameter.
#pragma once

#include "EffectEditHost.h"
#include "vst/AEffEditor.h"

#include <cstdint>

class Frame;

class EditorBase : public AEffEditor {
public:
    // The host is the effect's (VST 2) unless another is given (the LV2 UI,
    // which has no effect); it must outlive the editor.
    explicit EditorBase(AudioEffect* effect, EditHost* host = nullptr);
    ~EditorBase() override;

    bool getRect(ERect** rect) override;
    bool open(void* ptr) override;
    void idle() override;
    bool setKnobMode(VstInt32 value) override;
    bool onWheel(float distance) override;

    virtual void setParameter(VstInt32 index, float value);
    virtual void redrawNow(void* area);
    virtual void idleWhileTracking();

    void pause(uint32_t milliseconds);

    Frame* getFrame() const { return frame; }
    AudioEffect* getEffect() const { return effect; }
    EditHost* getEditHost() const { return editHost; }
    bool isInHostIdle() const { return inHostIdle; }
    static VstInt32 knobMode();

protected:
    ERect rect;
    Frame* frame;
    uint32_t lastIdleTicks;
    bool inHostIdle;
    // Whether enterGuiThread set this thread up (OLE on Windows) and the
    // destructor must undo it.
    bool guiThreadEntered;
    EffectEditHost effectHost;
    EditHost* editHost;
};
