// The effect: flips the polarity of one frame out of every L + 1.
#pragma once

#include "../vst/AudioEffectX.h"
#include "BuildTraits.h"
#include "FlipEngine.h"
#include "ParameterTable.h"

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
    static constexpr int kProgramNameSize = 32;

    // The atomic that holds a parameter; null for an index outside the table.
    std::atomic<float>* slot(VstInt32 index) noexcept;
    bool pinProperties(VstInt32 index, VstPinProperties* properties, const char* label,
                       const char* shortLabel) const;

    std::atomic<float> leap;
    std::atomic<float> polarize;
    std::atomic<float> implode;
    char* programName;
    // The flip state (countdown and pending flag) and the signal path: audio thread only.
    FlipEngine engine;
    EditorBase* parameterEditor;
};
