#include "FlickwiseEffect.h"

#include "EditorFactory.h"
#include "LeapLength.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr const char* kParameterNames[kNumParams] = {"  leap  ", "polarize", "implode"};
constexpr const char* kVendor = "Grimbolt";
constexpr const char* kProduct = "Super Grimbolt bipolar VST plugin pack";
constexpr const char* kErrorText = "We're not gonna to make it.";
constexpr const char* kInitialProgramName = "vevuzu";
constexpr VstInt32 kVendorVersion = 1010;

// Every parameter text fits the VST limit, so an out-of-range value can never
// overrun a host's buffer.
constexpr size_t kParamTextSize = kVstMaxParamStrLen + 1;

void copyText(char* dst, size_t capacity, const char* src)
{
    const size_t length = strnlen(src, capacity - 1);
    std::memcpy(dst, src, length);
    dst[length] = 0;
}

// Formats in full, then keeps what fits a parameter text.
template <typename T>
void formatBounded(char* text, const char* format, T value)
{
    char full[64];
    std::snprintf(full, sizeof full, format, value);
    copyText(text, kParamTextSize, full);
}

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

constexpr std::memory_order relaxed = std::memory_order_relaxed;

} // namespace

FlickwiseEffect::FlickwiseEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, 1, kNumParams), leap(kLeapDefault), polarize(kPolarizeDefault),
      implode(kImplodeDefault), programName(nullptr), leapCountdown(0), flipPending(1),
      cachedLeapBits(bitsOf(kLeapDefault)), cachedLeapLength(leapLength(kLeapDefault)), parameterEditor(nullptr)
{
    setNumInputs(kBuild.numChannels);
    setNumOutputs(kBuild.numChannels);
    setUniqueID(kBuild.uniqueID);
    if (kBuild.canMono)
        canMono();
    canProcessReplacing();
    noTail();
    programName = new (std::nothrow) char[kProgramNameSize];
    if (programName)
        copyText(programName, kProgramNameSize, kInitialProgramName);
    flipPending = 1;
    leapCountdown = 0;
    parameterEditor = createEditor(this);
}

FlickwiseEffect::~FlickwiseEffect() { delete[] programName; }

// ---------------------------------------------------------------- parameters

void FlickwiseEffect::setParameter(VstInt32 index, float value)
{
    switch (index) {
    case kLeap:
        leap.store(value, relaxed);
        break;
    case kPolarize:
        polarize.store(value, relaxed);
        break;
    case kImplode:
        implode.store(value, relaxed);
        break;
    default:
        break;
    }
    // Out-of-range indices still reach the editor; it ignores them itself.
    if (parameterEditor)
        notifyEditorParameter(parameterEditor, index, value);
}

float FlickwiseEffect::getParameter(VstInt32 index)
{
    switch (index) {
    case kPolarize:
        return polarize.load(relaxed);
    case kImplode:
        return implode.load(relaxed);
    default:
        return leap.load(relaxed);
    }
}

// ---------------------------------------------------------------- signal path

int32_t FlickwiseEffect::currentLeapLength()
{
    const float value = leap.load(relaxed);
    const uint32_t bits = bitsOf(value);
    if (bits != cachedLeapBits) {
        cachedLeapLength = leapLength(value);
        cachedLeapBits = bits;
    }
    return cachedLeapLength;
}

float FlickwiseEffect::flipGain()
{
    // Rounded to float here, as the gain is a float from then on.
    const float gain = static_cast<float>((0.5 - static_cast<double>(polarize.load(relaxed))) * 2.0);
    // A NaN or overflowing polarize from a host must not poison the whole stream.
    return std::isfinite(gain) ? gain : 0.0f;
}

float FlickwiseEffect::nextGain()
{
    leapCountdown -= 1;
    if (flipPending) {
        flipPending = 0;
        leapCountdown = currentLeapLength();
        return flipGain();
    }
    if (leapCountdown <= 0)
        flipPending = 1;
    return 1.0f;
}

double FlickwiseEffect::shapeSample(float gain, float input) const
{
    const double b = static_cast<double>(gain) * static_cast<double>(input);
    if (implode.load(relaxed) > 0.5f)
        return b > 0.0 ? 1.0 - b : -1.0 - b;
    return b;
}

namespace {
template <bool Accumulate>
inline void store(float& out, double y)
{
    if (Accumulate)
        out = static_cast<float>(static_cast<double>(out) + y);
    else
        out = static_cast<float>(y);
}

// A frame with gain 1: b is the input itself, exactly.
template <bool Accumulate, bool Implode>
inline void passChannel(const float* in, float* out, VstInt32 count)
{
    for (VstInt32 i = 0; i < count; ++i) {
        const double b = in[i];
        store<Accumulate>(out[i], Implode ? (b > 0.0 ? 1.0 - b : -1.0 - b) : b);
    }
}
} // namespace

template <bool Accumulate>
void FlickwiseEffect::flipFrame(float** inputs, float** outputs, VstInt32 frame, float gain)
{
    for (int ch = 0; ch < kChannels; ++ch)
        store<Accumulate>(outputs[ch][frame], shapeSample(gain, inputs[ch][frame]));
}

// Frames between flips all have gain 1, so they go through a tight loop. implode
// is read once per stretch: a concurrent change still lands between two samples.
template <bool Accumulate>
void FlickwiseEffect::passFrames(float** inputs, float** outputs, VstInt32 start, VstInt32 count)
{
    for (int ch = 0; ch < kChannels; ++ch) {
        const float* in = inputs[ch] + start;
        float* out = outputs[ch] + start;
        if (implode.load(relaxed) > 0.5f)
            passChannel<Accumulate, true>(in, out, count);
        else
            passChannel<Accumulate, false>(in, out, count);
    }
}

// Equivalent to nextGain() and shapeSample() frame by frame, but walks whole
// stretches of unflipped frames at once.
template <bool Accumulate>
void FlickwiseEffect::run(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (sampleFrames <= 0 || !buffersUsable(inputs, outputs))
        return;
    VstInt32 frame = 0;
    while (frame < sampleFrames) {
        if (flipPending) {
            flipFrame<Accumulate>(inputs, outputs, frame, nextGain());
            ++frame;
            continue;
        }
        // nextGain() would return 1 for max(countdown, 1) frames, then arm the flip.
        const int32_t stretch = leapCountdown > 1 ? leapCountdown : 1;
        const VstInt32 count = stretch < sampleFrames - frame ? stretch : sampleFrames - frame;
        passFrames<Accumulate>(inputs, outputs, frame, count);
        leapCountdown -= count;
        if (count == stretch)
            flipPending = 1;
        frame += count;
    }
}

bool FlickwiseEffect::buffersUsable(float** inputs, float** outputs) const
{
    if (!inputs || !outputs)
        return false;
    for (int ch = 0; ch < kChannels; ++ch)
        if (!inputs[ch] || !outputs[ch])
            return false;
    return true;
}

void FlickwiseEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    run<false>(inputs, outputs, sampleFrames);
}

void FlickwiseEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    run<true>(inputs, outputs, sampleFrames);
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

void FlickwiseEffect::getParameterName(VstInt32 index, char* text)
{
    if (index >= 0 && index < kNumParams)
        copyText(text, kParamTextSize, kParameterNames[index]);
}

void FlickwiseEffect::getParameterLabel(VstInt32 index, char* label)
{
    switch (index) {
    case kLeap:
        copyText(label, kParamTextSize, leapLength(leap.load(relaxed)) == 1 ? "sample " : "samples");
        break;
    case kPolarize:
        copyText(label, kParamTextSize, "amount");
        break;
    case kImplode:
        copyText(label, kParamTextSize, "      ");
        break;
    default:
        break;
    }
}

void FlickwiseEffect::getParameterDisplay(VstInt32 index, char* text)
{
    switch (index) {
    case kLeap:
        formatBounded(text, "%ld", static_cast<long>(leapLength(leap.load(relaxed))));
        break;
    case kPolarize:
        formatBounded(text, "%.3f", static_cast<double>(polarize.load(relaxed)));
        break;
    case kImplode:
        copyText(text, kParamTextSize, implode.load(relaxed) > 0.5f ? "yes" : "no");
        break;
    default:
        break;
    }
}

bool FlickwiseEffect::pinProperties(VstInt32 index, VstPinProperties* properties, const char* label,
                                    const char* shortLabel) const
{
    if (!properties || index < 0 || index >= kBuild.numChannels)
        return false;
    const long number = static_cast<long>(index) + 1;
    std::snprintf(properties->label, sizeof properties->label, label, number);
    std::snprintf(properties->shortLabel, sizeof properties->shortLabel, shortLabel, number);
    properties->flags = kBuild.pinFlags;
    return true;
}

bool FlickwiseEffect::getInputProperties(VstInt32 index, VstPinProperties* properties)
{
    return pinProperties(index, properties, "Flickwise input %ld", "in %ld");
}

bool FlickwiseEffect::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    return pinProperties(index, properties, "Flickwise output %ld", "out %ld");
}

bool FlickwiseEffect::getEffectName(char* name)
{
    copyText(name, kVstMaxEffectNameLen + 1, kBuild.effectName);
    return true;
}

bool FlickwiseEffect::getErrorText(char* text)
{
    copyText(text, 257, kErrorText);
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
    for (const CanDoEntry& entry : kBuild.canDo)
        if (std::strcmp(text, entry.text) == 0)
            return entry.answer;
    return -1;
}
