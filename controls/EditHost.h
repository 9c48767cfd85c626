// The editor's one way to its host, whatever the plug-in format: the stored
// value of a parameter, a change the user made, the start and end of a
// gesture, and the host's idle while a control tracks the mouse. The VST 2
// effect answers through EffectEditHost; the LV2 UI through its write function
// and ui:touch.
#pragma once

#include <cstdint>

class EditHost {
public:
    // Any thread.
    virtual float parameterValue(int32_t index) = 0;
    // GUI thread: the user set the parameter; the host is told, and the editor
    // hears the stored value back through its setParameter.
    virtual void setParameterValue(int32_t index, float value) = 0;
    virtual bool beginGesture(int32_t index) = 0;
    virtual bool endGesture(int32_t index) = 0;
    virtual void hostIdle() = 0;

protected:
    // Never destroyed through this interface.
    ~EditHost() = default;
};
