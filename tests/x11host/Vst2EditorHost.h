// A Linux VST 2 plug-in loaded as Ardour loads one: dlopen, VSTPluginMain with
// a host callback that records automate and begin/end edit, then the editor
// through effEditGetRect, effEditOpen (the parent Window in ptr, the host's
// Display in value), effEditIdle and effEditClose.
#pragma once

#include "EditorUnderTest.h"

#include "vst/AEffect.h"

#include <string>

class Vst2EditorHost : public EditorUnderTest {
public:
    explicit Vst2EditorHost(const std::string& path);
    ~Vst2EditorHost() override;

    const std::string& loadError() const { return error; }
    AEffect* effect() const { return plugin; }

    std::string open(Display* hostDisplay, Window parent) override;
    void idle() override;
    void close() override;
    bool isOpen() const override { return opened; }
    Window window() const override { return editorWindow; }
    void hostSets(int32_t index, float value) override;
    float hostValue(int32_t index) const override;
    bool size(int& width, int& height) const override;
    const char* format() const override { return "VST 2"; }
    bool sizeBeforeOpen(int& width, int& height) const override
    {
        width = widthBefore;
        height = heightBefore;
        return true;
    }

private:
    static VstIntPtr VSTCALLBACK callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                          float opt);
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr) const;

    std::string error;
    void* library = nullptr;
    AEffect* plugin = nullptr;
    bool opened = false;
    Window editorWindow = 0;
    int widthBefore = 0, heightBefore = 0;
};
