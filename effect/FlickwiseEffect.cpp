#include "FlickwiseEffect.h"

#include "EditorFactory.h"
#include "FloatBits.h"
#include "GainKernels.h"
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
constexpr VstInt32 kVendorVersion = FLICKWISE_VERSION_MAJOR * 1000 + FLICKWISE_VERSION_MINOR * 100 + FLICKWISE_VERSION_MICRO * 10;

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

constexpr std::memory_order relaxed = std::memory_order_relaxed;

} // namespace

FlickwiseEffect::FlickwiseEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, 1, kNumParams), leap(kLeapDefault), polarize(kPolarizeDefault),
      implode(kImplodeDefault), programName(nullptr), leapCountdown(0), flipPending(1),
      cachedLeapBits(bitsOf(kLeapDefault)), cachedLeapLength(leapLength(kLeapDefault)),
      cachedPolarizeBits(bitsOf(kPolarizeDefault)), cachedFlipGain(0.0f), parameterEditor(nullptr)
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

void FlickwiseEffect::setParameter(VstInt32 index, float value) noexcept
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

float FlickwiseEffect::getParameter(VstInt32 index) noexcept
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
    const float value = polarize.load(relaxed);
    const uint32_t bits = bitsOf(value);
    if (bits != cachedPolarizeBits) {
        // Rounded to float here, as the gain is a float from then on.
        const float gain = static_cast<float>((0.5 - static_cast<double>(value)) * 2.0);
        // A NaN or overflowing polarize from a host must not poison the whole stream.
        cachedFlipGain = std::isfinite(gain) ? gain : 0.0f;
        cachedPolarizeBits = bits;
    }
    return cachedFlipGain;
}

// Frame by frame, every frame has gain 1 except the flips: a flip reloads the
// countdown with the leap length L, the next L frames pass, and the frame after
// them flips again. So a chunk's flips lie L + 1 frames apart, and only the
// countdown state between chunks needs keeping. leap and polarize are read once
// per chunk: hosts set parameters between processing calls, and a change from
// another thread during a call lands at a chunk boundary, between two samples.
FlickwiseEffect::Flips FlickwiseEffect::nextFlips(VstInt32 count)
{
    VstInt32 frame = 0;
    if (!flipPending) {
        // A countdown left running by the previous chunk: max(countdown, 1) frames pass.
        const int32_t stretch = leapCountdown > 1 ? leapCountdown : 1;
        const VstInt32 n = stretch < count ? stretch : count;
        leapCountdown -= n;
        flipPending = n == stretch;
        frame = n;
    }
    if (frame >= count)
        return Flips{0, 1, 0, 1.0f};
    const int32_t length = currentLeapLength();
    // Frames after the first flip; a leap that reaches past them means a single flip.
    // Kept in 32 bits: 64-bit division is a library call on 32-bit x86.
    const VstInt32 span = count - 1 - frame;
    const VstInt32 period = length < span ? length + 1 : count;
    const VstInt32 flipCount = span / period + 1;
    // After the last flip, the frames left in the chunk count the new countdown down.
    const int32_t passed = span - (flipCount - 1) * period;
    leapCountdown = length - passed;
    flipPending = leapCountdown <= 0;
    return Flips{frame, period, flipCount, flipGain()};
}

void FlickwiseEffect::spreadGains(const Flips& flips, float* gains, VstInt32 count)
{
    fillOnes(gains, count);
    for (VstInt32 k = 0; k < flips.count; ++k)
        gains[flips.frame(k)] = flips.gain;
}

// Every path gives the same bits; they differ in how much of the chunk needs
// double precision and in how many writes go before the per-sample work.
FlickwiseEffect::ChunkPath FlickwiseEffect::choosePath(const Flips& flips, VstInt32 count, bool folded,
                                                       bool independent)
{
    const bool few = flips.count * 4 <= count;
    if (folded) {
        if (few && independent)
            return ChunkPath::sparse;
        return repeats(flips) && flips.period == 2 ? ChunkPath::alternating : ChunkPath::gains;
    }
    // Without the fold the kept pattern of repeating flips costs no more than a copy.
    return !repeats(flips) && few && independent ? ChunkPath::sparse : ChunkPath::gains;
}

// Only flips that really repeat within the chunk have the period of the leap,
// which is what the kept pattern is made for.
const float* FlickwiseEffect::chunkGains(const Flips& flips, float* scratch, VstInt32 count)
{
    const float* kept = repeats(flips) ? gainPattern.gains(flips.first, flips.period, flips.gain) : nullptr;
    if (kept)
        return kept;
    spreadGains(flips, scratch, count);
    return scratch;
}

// Few flips: the flipped frames shaped first, from inputs that a shared buffer
// still holds, then every frame as if unflipped, then the flipped ones put back.
void FlickwiseEffect::passSparse(const Flips& flips, const float* in, float* out, VstInt32 count, bool folded)
{
    // A sparse chunk flips at most one frame in four.
    float flipped[kGainChunk / 4];
    if (flips.count > 0)
        shapeFlips(flips.gain, in, flips.first, flips.period, flips.count, folded, flipped);
    if (folded)
        foldUnity(in, out, count);
    else
        copyUnity(in, out, count);
    for (VstInt32 k = 0; k < flips.count; ++k)
        out[flips.frame(k)] = flipped[k];
}

// Every other frame flipped from the first flip on: the frames before it pass.
void FlickwiseEffect::passAlternating(const Flips& flips, const float* in, float* out, VstInt32 count)
{
    foldUnity(in, out, flips.first);
    foldAlternating(flips.gain, in + flips.first, out + flips.first, count - flips.first);
}

// Each channel reads its input sample before writing its output, so in-place
// works. implode is read once per chunk: a concurrent change still lands
// between two samples.
template <bool Accumulate>
void FlickwiseEffect::run(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (sampleFrames <= 0 || !buffersUsable(inputs, outputs))
        return;
    float scratchGains[kGainChunk];
    for (VstInt32 start = 0; start < sampleFrames; start += kGainChunk) {
        const VstInt32 count = sampleFrames - start < kGainChunk ? sampleFrames - start : kGainChunk;
        const Flips flips = nextFlips(count);
        const bool folded = implode.load(relaxed) > 0.5f;
        bool independent = true;
        for (int ch = 0; ch < kChannels && independent; ++ch)
            independent = independentBuffers(inputs[ch] + start, outputs[ch] + start, count);
        const ChunkPath path = Accumulate ? ChunkPath::gains : choosePath(flips, count, folded, independent);
        const float* gains = path == ChunkPath::gains ? chunkGains(flips, scratchGains, count) : nullptr;
        for (int ch = 0; ch < kChannels; ++ch) {
            const float* in = inputs[ch] + start;
            float* out = outputs[ch] + start;
            if (Accumulate)
                accumulateGains(gains, in, out, count, folded);
            else if (path == ChunkPath::sparse)
                passSparse(flips, in, out, count, folded);
            else if (path == ChunkPath::alternating)
                passAlternating(flips, in, out, count);
            else if (folded)
                applyGainsFolded(gains, in, out, count);
            else
                applyGains(gains, in, out, count);
        }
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

void FlickwiseEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept
{
    run<false>(inputs, outputs, sampleFrames);
}

void FlickwiseEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept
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
