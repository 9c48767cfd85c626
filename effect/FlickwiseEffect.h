// The effect: flips the polarity of one frame out of every L + 1.
#pragma once

#include "../vst/AudioEffectX.h"
#include "BuildTraits.h"
#include "GainPattern.h"
#include "Parameters.h"

#include <atomic>
#include <cstdint>

class EditorBase;

class FlickwiseEffect : public AudioEffectX {
public:
    explicit FlickwiseEffect(audioMasterCallback audioMaster);
    ~FlickwiseEffect() override;

    // False when the program-name buffer could not be had; main then gives up.
    bool isComplete() const { return programName != nullptr; }

    // Audio thread. Hosts never run these two concurrently.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept override;
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) noexcept override;

    // Any thread: the host's automation and the editor's gestures both land here.
    void setParameter(VstInt32 index, float value) noexcept override;
    float getParameter(VstInt32 index) noexcept override;

    // Host text queries; GUI thread in practice, but they only read.
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;

    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getErrorText(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;

private:
    static constexpr int kChannels = kBuild.numChannels;
    static constexpr int kProgramNameSize = 32;
    // Frames whose gains are worked out ahead of the per-channel loops.
    static constexpr VstInt32 kGainChunk = GainPattern::kChunk;

    // The flipped frames of a chunk: count of them, period apart from first, all with gain.
    struct Flips {
        VstInt32 first;
        VstInt32 period;
        VstInt32 count;
        float gain;
        VstInt32 frame(VstInt32 k) const { return first + k * period; }
    };
    // How a chunk's samples are worked out.
    enum class ChunkPath { sparse, alternating, gains };

    Flips nextFlips(VstInt32 count);
    // Two or more flips in a chunk lie the leap's period apart.
    static bool repeats(const Flips& flips) { return flips.count >= 2; }
    static ChunkPath choosePath(const Flips& flips, VstInt32 count, bool folded, bool independent);
    const float* chunkGains(const Flips& flips, float* scratch, VstInt32 count);
    static void spreadGains(const Flips& flips, float* gains, VstInt32 count);
    static void passSparse(const Flips& flips, const float* in, float* out, VstInt32 count, bool folded);
    static void passAlternating(const Flips& flips, const float* in, float* out, VstInt32 count);
    float flipGain();
    int32_t currentLeapLength();
    bool buffersUsable(float** inputs, float** outputs) const;
    bool pinProperties(VstInt32 index, VstPinProperties* properties, const char* label,
                       const char* shortLabel) const;
    template <bool Accumulate>
    void run(float** inputs, float** outputs, VstInt32 sampleFrames);

    std::atomic<float> leap;
    std::atomic<float> polarize;
    std::atomic<float> implode;
    char* programName;
    int32_t leapCountdown;
    int32_t flipPending;
    // Audio path only: pow runs again only when leap really changed, and the
    // flip gain only when polarize did.
    uint32_t cachedLeapBits;
    int32_t cachedLeapLength;
    uint32_t cachedPolarizeBits;
    float cachedFlipGain;
    GainPattern gainPattern;
    EditorBase* parameterEditor;
};
