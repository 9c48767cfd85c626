/*
 * Connects the C function pointers in an AEffect record to virtual calls on a C++ effect. The
 * constructor fills the record and stores the object's address in it; the trampolines read that
 * address back and do nothing when it is null. Opcodes go through dispatcher, which unpacks the
 * generic arguments and passes editor opcodes to dispatchEditor, while audio and parameter calls
 * go straight to their virtual methods. In the other direction, callHost and setParameterAutomated
 * call the host with the same record. effClose must be the host's last request, because it
 * destroys the object.
 */
#include "AudioEffect.h"

#include "AEffEditor.h"

namespace {

// The constructor stores an AudioEffect pointer in object, so the cast back from void* must name
// this same type, not a derived one.
AudioEffect* objectOf(AEffect* e) { return e ? static_cast<AudioEffect*>(e->object) : nullptr; }

// Every entry from the host is caught here: an exception that unwinds into a
// host's frames kills the host process.
VstIntPtr VSTCALLBACK dispatchTrampoline(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                         float opt)
{
    AudioEffect* effect = objectOf(e);
    if (!effect)
        return 0;
    try {
        // close() runs through the dispatcher while the derived object is still whole, and only
        // then is the object deleted, so effects must be created with new. The record lives inside
        // the effect and goes with it, which is why the answer is a constant and nothing is read
        // from e afterwards.
        if (opcode == effClose) {
            effect->dispatcher(opcode, index, value, ptr, opt);
            delete effect;
            return 1;
        }
        return effect->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

// These four reach noexcept operations: nothing can unwind out of them.
void VSTCALLBACK processTrampoline(AEffect* e, float** inputs, float** outputs, VstInt32 frames)
{
    if (AudioEffect* effect = objectOf(e))
        effect->process(inputs, outputs, frames);
}

void VSTCALLBACK processReplacingTrampoline(AEffect* e, float** inputs, float** outputs, VstInt32 frames)
{
    if (AudioEffect* effect = objectOf(e))
        effect->processReplacing(inputs, outputs, frames);
}

void VSTCALLBACK setParameterTrampoline(AEffect* e, VstInt32 index, float value)
{
    if (AudioEffect* effect = objectOf(e))
        effect->setParameter(index, value);
}

float VSTCALLBACK getParameterTrampoline(AEffect* e, VstInt32 index)
{
    AudioEffect* effect = objectOf(e);
    return effect ? effect->getParameter(index) : 0.0f;
}

} // namespace

// cEffect() zeroes the record first, so fields not assigned below stay zero or null. Sample rate
// and block size are stand-by values until effSetSampleRate and effSetBlockSize arrive.
AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster),
      editor(nullptr),
      sampleRate(44100.0f),
      blockSize(1024),
      numPrograms(numPrograms),
      numParams(numParams),
      curProgram(0),
      cEffect()
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchTrampoline;
    cEffect.process = processTrampoline;
    cEffect.setParameter = setParameterTrampoline;
    cEffect.getParameter = getParameterTrampoline;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    // One input and two outputs are defaults; a derived class changes them with setNumInputs and
    // setNumOutputs.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    // Capabilities start switched off. The processReplacing pointer below is set regardless, but
    // the host is told of it only once canProcessReplacing sets the flag.
    cEffect.flags = 0;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingTrampoline;
    cEffect.processDoubleReplacing = nullptr;
}

AudioEffect::~AudioEffect()
{
    // The effect owns the editor given to setEditor. The derived part is already destroyed here,
    // so the editor's destructor must not rely on it.
    delete editor;
    // A host that calls through a stale record after effClose finds no object.
    cEffect.object = nullptr;
}

void AudioEffect::setSampleRate(float rate) { sampleRate = rate; }

void AudioEffect::setBlockSize(VstInt32 size) { blockSize = size; }

void AudioEffect::process(float**, float**, VstInt32) noexcept {}

void AudioEffect::processReplacing(float**, float**, VstInt32) noexcept {}

void AudioEffect::setParameter(VstInt32, float) noexcept {}

float AudioEffect::getParameter(VstInt32) noexcept { return 0.0f; }

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // The value is applied before the host is told, so a host that calls getParameter from within
    // its callback already reads the new one.
    setParameter(index, value);
    if (audioMaster)
        audioMaster(&cEffect, audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::setProgram(VstInt32 program)
{
    // An index out of range leaves the current program unchanged: with 16 programs, 0 to 15 are
    // accepted, and with none, every index is refused.
    if (program >= 0 && program < numPrograms)
        curProgram = program;
}

void AudioEffect::setProgramName(char*) {}

void AudioEffect::getProgramName(char* name) { name[0] = 0; }

void AudioEffect::getParameterLabel(VstInt32, char* label) { label[0] = 0; }

void AudioEffect::getParameterDisplay(VstInt32, char* text) { text[0] = 0; }

void AudioEffect::getParameterName(VstInt32, char* text) { text[0] = 0; }

VstInt32 AudioEffect::getChunk(void**, bool) { return 0; }

VstInt32 AudioEffect::setChunk(void*, VstInt32, bool) { return 0; }

// False means either that the host answered 0 or that there is no host callback.
bool AudioEffect::beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffect::endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }

VstIntPtr AudioEffect::masterIdle() { return callHost(audioMasterIdle); }

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    // Ownership passes to the effect here. The flag follows the pointer, so passing null also
    // tells the host there is no editor.
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // An effect built without a host callback gets 0 for every request.
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setFlag(VstInt32 flag, bool state)
{
    // Only the bits in flag change: clearing 1 from flags of 5 leaves 4.
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

VstIntPtr AudioEffect::dispatchEditor(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (!editor)
        return 0;
    switch (opcode) {
    case effEditGetRect:
        // ptr is the address of an ERect pointer that the editor fills in; a null one is answered
        // with 0 before the editor is asked.
        return ptr && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editor->open(ptr) ? 1 : 0;
    case effEditClose:
        editor->close();
        return 0;
    case effEditIdle:
        editor->idle();
        return 0;
    case effEditKeyDown:
    case effEditKeyUp: {
        VstKeyCode key{};
        // A key event is spread over the generic arguments: character in index, virtual key in
        // value, modifier bits in opt.
        key.character = index;
        key.virt = static_cast<unsigned char>(value);
        // Converting a float outside the range of unsigned char is undefined, so it is tested
        // first: 3.0 gives 3, while 256.0, negative values and NaN give 0.
        key.modifier = opt >= 0.0f && opt < 256.0f ? static_cast<unsigned char>(opt) : 0;
        VstInt32 used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        // Hosts read any non-zero answer as "used"; only an explicit 1 means that.
        return used == 1 ? 1 : 0;
    }
    case effSetEditKnobMode:
        return editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    default:
        return 0;
    }
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // ptr is text only for the name, label and display opcodes; each of those tests it for null,
    // so the virtual methods can write to it directly.
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text)
            setProgramName(text);
        return 0;
    case effGetProgramName:
        if (text)
            getProgramName(text);
        return 0;
    case effGetParamLabel:
        if (text)
            getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        if (text)
            getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        if (text)
            getParameterName(index, text);
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        // value is the on/off switch: 0 suspends, anything else resumes.
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effGetChunk:
        // ptr receives the address of the effect's data and the return value is its size in bytes.
        // A non-zero index asks for a single preset instead of the whole bank.
        if (ptr)
            return getChunk(static_cast<void**>(ptr), index != 0);
        return 0;
    case effSetChunk:
        // Here ptr is the data itself and value its size in bytes.
        if (ptr)
            return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
        return 0;
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
    case effEditKeyDown:
    case effEditKeyUp:
    case effSetEditKnobMode:
        return dispatchEditor(opcode, index, value, ptr, opt);
    default:
        return 0;
    }
}
