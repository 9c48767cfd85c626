// One of the real plug-in DLLs, driven as a host drives it: LoadLibrary, "main"
// with the recording host, then nothing but the AEffect record and its
// dispatcher. Closes the effect and frees the library when it goes.
#pragma once

#include "fixtures/RecordingHost.h"
#include "gui/GuiTypes.h"

#include <windows.h>

#include <functional>
#include <string>

std::string pluginPath(const char* dll);

class PluginEditor {
public:
    // beforeMain runs between LoadLibrary and main, e.g. to patch the module's imports.
    explicit PluginEditor(const char* dll = "flickwise_stereo.dll",
                          const std::function<void(HMODULE)>& beforeMain = nullptr);
    ~PluginEditor();
    PluginEditor(const PluginEditor&) = delete;
    PluginEditor& operator=(const PluginEditor&) = delete;

    explicit operator bool() const { return effect != nullptr; }
    HMODULE module() const { return library; }
    AEffect* aeffect() const { return effect; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    // effEditGetRect; a null rectangle reads as all zero.
    ERect rect();
    bool open(HWND parent);
    void close();
    void idle();
    void setParameter(VstInt32 index, float value);
    float getParameter(VstInt32 index);
    // effClose: the effect and its editor are gone afterwards.
    void closeEffect();

    // The editor's child window inside parent, or null.
    static HWND editorWindow(HWND parent);

private:
    HMODULE library;
    AEffect* effect;
};
