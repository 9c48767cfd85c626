// One instance of a plug-in: the AEffect record that its entry point returned,
// driven only through that record's function pointers. effClose is sent once,
// at the latest by the destructor.
#pragma once

#include "PluginModule.h"

#include <memory>
#include <string>

class PluginInstance {
public:
    // Calls the entry point with HostCallback. Null with a one-line reason when
    // the plug-in gives no record or one without the VST 2 magic.
    static std::unique_ptr<PluginInstance> create(const PluginModule& module, std::string& error);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    AEffect* effect() const { return record; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;
    void setParameter(VstInt32 index, float value) const { record->setParameter(record, index, value); }
    float getParameter(VstInt32 index) const { return record->getParameter(record, index); }

    // A text request into a zeroed buffer of 512 bytes; whatever the plug-in
    // writes, the result ends at the buffer.
    std::string text(VstInt32 opcode, VstInt32 index = 0) const;

    // effSetSampleRate and effSetBlockSize, and the same answers to the plug-in's questions.
    void configure(float sampleRate, VstInt32 blockSize) const;
    // effMainsChanged(1) and effStartProcess.
    void resume() const;
    // effStopProcess and effMainsChanged(0).
    void suspend() const;
    void close();

private:
    explicit PluginInstance(AEffect* effect) : record(effect) {}
    AEffect* record;
    bool closed = false;
};
