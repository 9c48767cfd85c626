/*
 * Answers the VST 2.x queries by routing each opcode to a virtual method, whose defaults mostly
 * say no, zero or unknown. A derived class overrides just the answers it can give. Opcodes not
 * handled here fall through to AudioEffect's dispatcher, so opening, programs, chunks and editor
 * requests still work.
 */
#include "AudioEffectX.h"

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{
}

bool AudioEffectX::canParameterBeAutomated(VstInt32) { return true; }

bool AudioEffectX::getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }

bool AudioEffectX::getInputProperties(VstInt32, VstPinProperties*) { return false; }

bool AudioEffectX::getOutputProperties(VstInt32, VstPinProperties*) { return false; }

VstInt32 AudioEffectX::getPlugCategory()
{
    // Derived from the record's flags, so an effect that sets effFlagsIsSynth reports the synth
    // category without overriding this.
    return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

bool AudioEffectX::getEffectName(char*) { return false; }

bool AudioEffectX::getErrorText(char*) { return false; }

bool AudioEffectX::getVendorString(char*) { return false; }

bool AudioEffectX::getProductString(char*) { return false; }

VstInt32 AudioEffectX::getVendorVersion() { return 0; }

VstInt32 AudioEffectX::canDo(char*) { return 0; }

VstInt32 AudioEffectX::getTailSize() { return 0; }

// The 2.2 generation of the interface, which is what this base implements.
VstInt32 AudioEffectX::getVstVersion() { return 2200; }

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // The same pointer is viewed as text or as pin properties; the opcode decides which view is
    // valid.
    char* text = static_cast<char*>(ptr);
    auto pins = static_cast<VstPinProperties*>(ptr);
    switch (opcode) {
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effGetProgramNameIndexed:
        // The category comes in value and the program in index: value -1 with index 3 asks for
        // program 3 in any category. A null text skips the call and answers 0.
        return text && getProgramNameIndexed(static_cast<VstInt32>(value), index, text) ? 1 : 0;
    case effGetInputProperties:
        return pins && getInputProperties(index, pins) ? 1 : 0;
    case effGetOutputProperties:
        return pins && getOutputProperties(index, pins) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
        return text && getEffectName(text) ? 1 : 0;
    case effGetErrorText:
        return text && getErrorText(text) ? 1 : 0;
    case effGetVendorString:
        return text && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo:
        // Passed on as a number, not reduced to 1 or 0, so that -1 for a definite no reaches the
        // host.
        return canDo(text);
    case effGetTailSize:
        return getTailSize();
    case effGetVstVersion:
        return getVstVersion();
    default:
        // The qualified name calls the base version directly; an unqualified call would come back
        // here and recurse without end.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
