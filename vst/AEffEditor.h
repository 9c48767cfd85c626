// The editor interface that the dispatcher routes the host's editor requests to.
// All operations run on the host's GUI thread, except setParameter, which runs
// on whichever thread the host called the effect's setParameter from.
#pragma once

#include "AEffect.h"

#include <atomic>

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect);
    virtual ~AEffEditor();

    virtual bool getRect(ERect** rect);
    virtual bool open(void* ptr);
    virtual void close();
    virtual void idle();
    virtual void update();
    virtual void postUpdate();
    virtual VstInt32 onKeyDown(VstKeyCode& keyCode);
    virtual VstInt32 onKeyUp(VstKeyCode& keyCode);
    virtual bool setKnobMode(VstInt32 val);
    virtual bool onWheel(float distance);

protected:
    AudioEffect* effect;
    void* systemWindow;
    // Set from whichever thread changed a parameter, consumed by idle on the GUI thread.
    std::atomic<VstInt32> updateFlag;
};
