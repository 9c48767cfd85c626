// The effect: flips the polarity of one frame out of every L + 1.
#pragma once

#include "Vst2Traits.h"
#include "effect/FlipEngine.h"
#include "effect/ParameterTable.h"
#include "effect/ParameterValues.h"
#include "vst/AudioEffectX.h"

#include <cstdint>

class EditorBase;

// The parameter values come first, as a base of their own: leap, polarize and
// implode are the effect's members, reached through the table's one map.
class FlickwiseEffect : public AudioEffectX, private ParameterValues {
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
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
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

    bool pinProperties(VstInt32 index, VstPinProperties* properties, const char* label, const char* shortLabel) const;

    char* programName;
    // The flip state (countdown and pending flag) and the signal path: audio thread only.
    FlipEngine engine;
    EditorBase* parameterEditor;
};
