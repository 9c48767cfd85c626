// The VST 2 effect as the editor's host: parameters, automation, begin and end
// edit and the host's idle, all through the effect and its host callback.
#pragma once

#include "EditHost.h"

class AudioEffect;

class EffectEditHost final : public EditHost {
public:
    explicit EffectEditHost(AudioEffect* effect) : effect(effect) {}

    float parameterValue(int32_t index) override;
    void setParameterValue(int32_t index, float value) override;
    bool beginGesture(int32_t index) override;
    bool endGesture(int32_t index) override;
    void hostIdle() override;

private:
    AudioEffect* effect;
};
