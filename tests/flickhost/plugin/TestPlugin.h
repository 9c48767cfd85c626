// A small VST 2 effect written straight on the AEffect record: a stereo gain
// with three parameters and a simple editor. Its variants (Flaws.h) each break
// one rule that flickhost validate checks.
#pragma once

#include "Flaws.h"

#include "vst/AEffect.h"

#include <atomic>

class TestEditor;

class TestPlugin {
public:
    static constexpr VstInt32 kNumParams = 3;

    explicit TestPlugin(audioMasterCallback host);
    ~TestPlugin();

    AEffect* record() { return &effect; }
    float parameter(VstInt32 index) const { return parameters[index].load(std::memory_order_relaxed); }
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, float opt = 0.0f);
    bool editorOpen() const;

    // The editor's meter: what processing writes while the editor is open.
    std::atomic<bool> meterActive{false};
    std::atomic<float*> meter{nullptr};

private:
    static TestPlugin* self(AEffect* effect) { return effect ? static_cast<TestPlugin*>(effect->object) : nullptr; }
    static VstIntPtr VSTCALLBACK dispatchEntry(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                               float opt);
    static void VSTCALLBACK processEntry(AEffect* e, float** inputs, float** outputs, VstInt32 frames);
    static void VSTCALLBACK replacingEntry(AEffect* e, float** inputs, float** outputs, VstInt32 frames);
    static void VSTCALLBACK setParameterEntry(AEffect* e, VstInt32 index, float value);
    static float VSTCALLBACK getParameterEntry(AEffect* e, VstInt32 index);

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    void process(float** inputs, float** outputs, VstInt32 frames, bool accumulate);
    void setParameter(VstInt32 index, float value);
    void parameterText(VstInt32 opcode, VstInt32 index, char* text);
    float gainAt(VstInt32 frame);

    AEffect effect{};
    audioMasterCallback host;
    std::atomic<float> parameters[kNumParams];
    float previousGain = 0.5f;
    unsigned long ownerThread; // the thread that made the instance
    char programName[32] = "default";
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    TestEditor* editor = nullptr;
    float gainTable[256];
};
