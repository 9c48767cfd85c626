// The VST 2 face of the effect: it keeps the parameters and the program name,
// answers the host's questions from the parameter table and the build's
// traits, and hands the audio to its FlipEngine, where the signal path and its
// map live.
#include "FlickwiseEffect.h"

#include "editor/EditorFactory.h"
#include "effect/BoundedText.h"
#include "effect/Program.h"
#include "effect/Vendor.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr const char* kErrorText = "We're not gonna to make it.";
// Minor and micro get one decimal digit each: 1.2.3 gives 1000 + 200 + 30 = 1230. Both need to
// stay below 10 to keep their digits apart.
constexpr VstInt32 kVendorVersion = FLICKWISE_VERSION_MAJOR * 1000 + FLICKWISE_VERSION_MINOR * 100 +
                                    FLICKWISE_VERSION_MICRO * 10;

// The VST limits count characters without the closing zero, hence the + 1 here and in the copies
// below.
static_assert(kParamTextSize == kVstMaxParamStrLen + 1, "parameter texts keep to the VST limit");

// Each parameter stands alone: a load gets a whole float, old or new, but nothing orders one
// parameter against another. Code that needs two of them to change together cannot rely on this.
constexpr std::memory_order relaxed = std::memory_order_relaxed;

} // namespace

FlickwiseEffect::FlickwiseEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, 1, kNumParams),
      ParameterValues(),
      programName(nullptr),
      engine(kBuild.variant.numChannels, *this),
      parameterEditor(nullptr)
{
    // The same channel count the engine was built with, so the host's buffers match what it works
    // on.
    setNumInputs(kBuild.variant.numChannels);
    setNumOutputs(kBuild.variant.numChannels);
    setUniqueID(kBuild.uniqueID);
    if (kBuild.canMono)
        canMono();
    canProcessReplacing();
    noTail();
    // A failed allocation gives null here rather than an exception. The constructor still runs to
    // its end, and the caller learns of the failure from isComplete.
    programName = new (std::nothrow) char[kProgramNameSize];
    if (programName)
        copyText(programName, kProgramNameSize, kProgramName);
    engine.reset();
    // Made last, because it is handed this effect and should find it set up. Null is a normal
    // result, as in a build without a GUI.
    parameterEditor = createEditor(this);
}

// Deleting null does nothing, so this also serves an effect that never got its name buffer.
FlickwiseEffect::~FlickwiseEffect() { delete[] programName; }

// ---------------------------------------------------------------- parameters

void FlickwiseEffect::setParameter(VstInt32 index, float value) noexcept
{
    // A null slot means the index is outside the table, and nothing is stored. The store comes
    // before the editor is told, so an editor that reads the parameter back gets the new value.
    if (std::atomic<float>* target = slot(index))
        target->store(value, relaxed);
    // Out-of-range indices still reach the editor; it ignores them itself.
    if (parameterEditor)
        notifyEditorParameter(parameterEditor, index, value);
}

// Any index outside the table reads leap.
float FlickwiseEffect::getParameter(VstInt32 index) noexcept
{
    const std::atomic<float>* target = slot(index);
    return (target ? *target : leap).load(relaxed);
}

// ---------------------------------------------------------------- audio

void FlickwiseEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept
{
    engine.processReplacing(inputs, outputs, sampleFrames);
}

// The older VST 2 call, which by convention adds to what the outputs already hold, where
// processReplacing overwrites it.
void FlickwiseEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept
{
    engine.process(inputs, outputs, sampleFrames);
}

// ---------------------------------------------------------------- texts

void FlickwiseEffect::setProgramName(char* name)
{
    if (name && programName)
        copyText(programName, kProgramNameSize, name);
}

// Hosts guarantee only kVstMaxProgNameLen + 1 bytes here, less than a stored name can hold.
void FlickwiseEffect::getProgramName(char* name)
{
    if (name)
        copyText(name, kVstMaxProgNameLen + 1, programName ? programName : "");
}

// The one program is the current one, so its name here is the stored name.
bool FlickwiseEffect::getProgramNameIndexed(VstInt32, VstInt32 index, char* text)
{
    // The category is ignored. Index 0 is answered with true even when text is null, since
    // getProgramName checks the pointer itself.
    if (index != 0)
        return false;
    getProgramName(text);
    return true;
}

void FlickwiseEffect::getParameterName(VstInt32 index, char* text)
{
    if (const ParameterInfo* info = parameterInfo(index))
        copyText(text, kParamTextSize, info->name);
}

void FlickwiseEffect::getParameterLabel(VstInt32 index, char* label)
{
    // The label is worked out from the current value, not from the index alone. An unknown index
    // leaves the host's buffer untouched.
    if (const ParameterInfo* info = parameterInfo(index); info && label)
        info->label(getParameter(index), label);
}

void FlickwiseEffect::getParameterDisplay(VstInt32 index, char* text)
{
    if (const ParameterInfo* info = parameterInfo(index); info && text)
        info->display(getParameter(index), text);
}

bool FlickwiseEffect::pinProperties(VstInt32 index, VstPinProperties* properties, const char* label,
                                    const char* shortLabel) const
{
    if (!properties || index < 0 || index >= kBuild.variant.numChannels)
        return false;
    // The host counts pins from 0, the texts from 1: index 0 with "in %ld" gives "in 1". Both
    // label arguments are used as format strings for this one long, so their conversion has to
    // stay %ld.
    const long number = static_cast<long>(index) + 1;
    std::snprintf(properties->label, sizeof properties->label, label, number);
    std::snprintf(properties->shortLabel, sizeof properties->shortLabel, shortLabel, number);
    properties->flags = kBuild.pinFlags;
    return true;
}

bool FlickwiseEffect::getInputProperties(VstInt32 index, VstPinProperties* properties)
{
    return pinProperties(index, properties, kInputPinLabel, "in %ld");
}

bool FlickwiseEffect::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    return pinProperties(index, properties, kOutputPinLabel, "out %ld");
}

bool FlickwiseEffect::getEffectName(char* name)
{
    copyText(name, kVstMaxEffectNameLen + 1, kBuild.variant.effectName);
    return true;
}

bool FlickwiseEffect::getErrorText(char* text)
{
    copyText(text, kVstMaxErrorTextLen + 1, kErrorText);
    return true;
}

bool FlickwiseEffect::getVendorString(char* text)
{
    copyText(text, kVstMaxVendorStrLen + 1, kVendor);
    return true;
}

bool FlickwiseEffect::getProductString(char* text)
{
    copyText(text, kVstMaxProductStrLen + 1, kProduct);
    return true;
}

VstInt32 FlickwiseEffect::getVendorVersion() { return kVendorVersion; }

VstInt32 FlickwiseEffect::canDo(char* text)
{
    if (!text)
        return -1;
    // The texts must match exactly, case included. A text the table does not list gets -1, the
    // same answer as one listed as refused, such as "1in2out" in the mono build.
    for (const CanDoEntry& entry : kBuild.canDo)
        if (std::strcmp(text, entry.text) == 0)
            return entry.answer;
    return -1;
}
