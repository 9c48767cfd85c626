// The records, callback types and constants that cross the boundary between a
// VST 2 host and this plug-in. Only these are binary contracts: the C++ classes
// built on them never reach the host.
#pragma once

#include <cstddef>
#include <cstdint>

using VstInt16 = int16_t;
using VstInt32 = int32_t;
using VstIntPtr = intptr_t;

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows several calling conventions exist, and caller and callee must agree on who
// clears the stack. Naming it here keeps the callbacks right whatever default the compiler is set
// to.
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

struct AEffect;

using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                    void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                      void* ptr, float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs, double** outputs,
                                                    VstInt32 sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, VstInt32 index);

// Packs the first character into the highest byte. Going through unsigned char keeps a character
// above 127 from spreading its sign into the other bytes, and shifting as uint32_t avoids signed
// overflow.
constexpr VstInt32 fourCharCode(char a, char b, char c, char d)
{
    return static_cast<VstInt32>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                 (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                 (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                 static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

// The characters are 0x56, 0x73, 0x74 and 0x50, giving 0x56737450. A host looks for this value to
// recognise an effect record.
constexpr VstInt32 kEffectMagic = fourCharCode('V', 's', 't', 'P');
// Version 2.4, written as a decimal number.
constexpr VstInt32 kVstVersion = 2400;

// The plug-in fills this record and the host reads it and calls through its pointers, so the order
// and width of the members are fixed. On 64-bit builds the compiler leaves four bytes after magic
// and after flags, because the member that follows needs 8-byte alignment.
struct AEffect {
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    // The older form of processing, which adds to what the output buffers already hold;
    // processReplacing overwrites them.
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    // The plug-in's latency in samples, which a host uses to line its output up with other tracks.
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    // For the plug-in's own use: the callbacks are plain functions and receive only the record, so
    // this is where they can find their C++ object.
    void* object;
    void* user;
    // Hosts store this number in projects to find the plug-in again, so changing it breaks saved
    // work.
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    // A host calls this only when effFlagsCanDoubleReplacing is set.
    AEffectProcessDoubleProc processDoubleReplacing;
    // Keeps the record at its full agreed size; at 56 bytes it ends at 192 on 64-bit builds (136 +
    // 56) and at 144 on 32-bit ones (88 + 56).
    char future[56];
};

// The edges are 16-bit and start with top, whereas a Windows RECT has 32-bit edges and starts with
// left, so the two cannot be cast into each other. The width is right - left.
struct ERect {
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

struct VstPinProperties {
    char label[64];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[8];
    char future[48];
};

// The members take six bytes, and the alignment of character rounds the size up to eight.
struct VstKeyCode {
    VstInt32 character;
    unsigned char virt;
    unsigned char modifier;
};

namespace vst_layout {
// Pointer size picks the expected layout, and a moved or resized member then stops the build
// instead of corrupting calls at run time. numPrograms, for example, follows magic and four
// pointers: 5 x 4 = 20 bytes on 32-bit builds, and 4 + 4 of padding + 4 x 8 = 40 on 64-bit ones.
constexpr bool w32 = sizeof(void*) == 4;
static_assert(offsetof(AEffect, dispatcher) == (w32 ? 4 : 8), "dispatcher");
static_assert(offsetof(AEffect, numPrograms) == (w32 ? 20 : 40), "numPrograms");
static_assert(offsetof(AEffect, flags) == (w32 ? 36 : 56), "flags");
static_assert(offsetof(AEffect, initialDelay) == (w32 ? 48 : 80), "initialDelay");
static_assert(offsetof(AEffect, ioRatio) == (w32 ? 60 : 92), "ioRatio");
static_assert(offsetof(AEffect, object) == (w32 ? 64 : 96), "object");
static_assert(offsetof(AEffect, uniqueID) == (w32 ? 72 : 112), "uniqueID");
static_assert(offsetof(AEffect, processReplacing) == (w32 ? 80 : 120), "processReplacing");
static_assert(offsetof(AEffect, future) == (w32 ? 88 : 136), "future");
static_assert(sizeof(AEffect) == (w32 ? 144 : 192), "AEffect size");
static_assert(sizeof(ERect) == 8, "ERect size");
static_assert(offsetof(VstPinProperties, flags) == 64, "pin flags");
static_assert(offsetof(VstPinProperties, shortLabel) == 72, "pin shortLabel");
static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties size");
static_assert(offsetof(VstKeyCode, virt) == 4 && sizeof(VstKeyCode) == 8, "VstKeyCode");
} // namespace vst_layout

// Each flag is a bit of its own in AEffect::flags, so they are combined with OR: an editor plus
// replacing processing gives 1 + 16 = 17.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1,
    effFlagsHasClip = 2,
    effFlagsHasVu = 4,
    effFlagsCanMono = 8,
    effFlagsCanReplacing = 16,
    // Tells the host to save and restore state through effGetChunk and effSetChunk instead of
    // parameter by parameter.
    effFlagsProgramChunks = 32,
    effFlagsIsSynth = 256,
    effFlagsNoSoundInStop = 512,
    effFlagsExtIsAsync = 1024,
    effFlagsExtHasBuffer = 2048,
    effFlagsCanDoubleReplacing = 4096,
};

// Every dispatcher opcode of VST 2.4, in the order of its number from 0: one
// list, so that the enumeration and the names a host prints cannot drift apart.
// Laid out by hand: the formatter would break names across lines.
// clang-format off
#define VST_EFFECT_OPCODES(X) \
    X(effOpen) X(effClose) X(effSetProgram) X(effGetProgram) X(effSetProgramName) X(effGetProgramName) \
    X(effGetParamLabel) X(effGetParamDisplay) X(effGetParamName) X(effGetVu) X(effSetSampleRate) X(effSetBlockSize) \
    X(effMainsChanged) X(effEditGetRect) X(effEditOpen) X(effEditClose) X(effEditDraw) X(effEditMouse) X(effEditKey) \
    X(effEditIdle) X(effEditTop) X(effEditSleep) X(effIdentify) X(effGetChunk) X(effSetChunk) X(effProcessEvents) \
    X(effCanBeAutomated) X(effString2Parameter) X(effGetNumProgramCategories) X(effGetProgramNameIndexed) \
    X(effCopyProgram) X(effConnectInput) X(effConnectOutput) X(effGetInputProperties) X(effGetOutputProperties) \
    X(effGetPlugCategory) X(effGetCurrentPosition) X(effGetDestinationBuffer) X(effOfflineNotify) \
    X(effOfflinePrepare) X(effOfflineRun) X(effProcessVarIo) X(effSetSpeakerArrangement) \
    X(effSetBlockSizeAndSampleRate) X(effSetBypass) X(effGetEffectName) X(effGetErrorText) X(effGetVendorString) \
    X(effGetProductString) X(effGetVendorVersion) X(effVendorSpecific) X(effCanDo) X(effGetTailSize) X(effIdle) \
    X(effGetIcon) X(effSetViewPosition) X(effGetParameterProperties) X(effKeysRequired) X(effGetVstVersion) \
    X(effEditKeyDown) X(effEditKeyUp) X(effSetEditKnobMode) X(effGetMidiProgramName) X(effGetCurrentMidiProgram) \
    X(effGetMidiProgramCategory) X(effHasMidiProgramsChanged) X(effGetMidiKeyName) X(effBeginSetProgram) \
    X(effEndSetProgram) X(effGetSpeakerArrangement) X(effShellGetNextPlugin) X(effStartProcess) X(effStopProcess) \
    X(effSetTotalSampleToProcess) X(effSetPanLaw) X(effBeginLoadBank) X(effBeginLoadProgram) \
    X(effSetProcessPrecision) X(effGetNumMidiInputChannels) X(effGetNumMidiOutputChannels)
// clang-format on

enum AEffectOpcodes : VstInt32 {
// Turns each name of the list into an enumerator. The numbers come from position alone, counting
// from effOpen = 0, so a name inserted or removed would renumber all those after it.
#define VST_OPCODE_ENUMERATOR(name) name,
    VST_EFFECT_OPCODES(VST_OPCODE_ENUMERATOR)
#undef VST_OPCODE_ENUMERATOR
};
// Checkpoints along the list: a name lost or added before one of them shifts its number and stops
// the build. The last, 79, covers the total of 80 names.
static_assert(effEditIdle == 19 && effGetChunk == 23 && effCanBeAutomated == 26, "1.0 numbering");
static_assert(effGetInputProperties == 33 && effSetBypass == 44 && effCanDo == 51, "2.x numbering");
static_assert(effGetVstVersion == 58 && effSetEditKnobMode == 61 && effStartProcess == 71, "2.x numbering");
static_assert(effGetNumMidiOutputChannels == 79, "last 2.4 opcode");

// Requests from the plug-in to the host. The values are written out because the list has gaps,
// such as from 3 to 7, where counting would give wrong numbers.
enum AudioMasterOpcodes : VstInt32 {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterUpdateDisplay = 42,
    // Begin and end bracket the audioMasterAutomate calls of one gesture, so that a host can treat
    // a whole knob drag as a single edit.
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// Bits again, for VstPinProperties::flags: an active pin that belongs to a stereo pair has 1 + 2 =
// 3.
enum VstPinPropertiesFlags : VstInt32 {
    kVstPinIsActive = 1,
    kVstPinIsStereo = 2,
    kVstPinUseSpeaker = 4,
};

// String limits in characters, without the terminating zero.
enum VstStringConstants : VstInt32 {
    // A text of the full eight characters needs a buffer of nine bytes.
    kVstMaxParamStrLen = 8,
    kVstMaxProgNameLen = 24,
    kVstMaxEffectNameLen = 32,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    // The interface names no limit for effGetErrorText; hosts hand out 256 + 1.
    kVstMaxErrorTextLen = 256,
};

// The answers to effGetPlugCategory; counting on from 0 makes an effect 1 and a synth 2.
enum VstPlugCategory : VstInt32 {
    kPlugCategUnknown = 0,
    kPlugCategEffect,
    kPlugCategSynth,
};
