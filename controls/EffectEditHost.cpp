#include "EffectEditHost.h"

#include "vst/AudioEffect.h"

float EffectEditHost::parameterValue(int32_t index) { return effect ? effect->getParameter(index) : 0.0f; }

// The effect stores the value, tells its editor, and reports it with audioMasterAutomate.
void EffectEditHost::setParameterValue(int32_t index, float value)
{
    if (effect)
        effect->setParameterAutomated(index, value);
}

bool EffectEditHost::beginGesture(int32_t index) { return effect && effect->beginEdit(index); }

bool EffectEditHost::endGesture(int32_t index) { return effect && effect->endEdit(index); }

void EffectEditHost::hostIdle()
{
    if (effect)
        effect->masterIdle();
}
