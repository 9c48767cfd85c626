/*
 * Loads a plug-in DLL, calls its exported main with the recording host's callback and keeps the
 * AEffect it returns, through which the later calls go. A failed load or a null effect is reported
 * as a test failure, not thrown; dispatches and parameter reads then give 0. The effect's code
 * lives in the DLL, so the destructor closes the effect before it frees the library.
 */
#include "PluginEditor.h"

#include <gtest/gtest.h>

namespace {
using MainProc = AEffect*(VSTCALLBACK*)(audioMasterCallback);
} // namespace

std::string pluginPath(const char* dll) { return std::string(FW_DIST_DIR) + "/" + dll; }

PluginEditor::PluginEditor(const char* dll, const std::function<void(HMODULE)>& beforeMain)
    : library(nullptr),
      effect(nullptr)
{
    // Cleared before the DLL runs any code, since main may already call the host.
    RecordingHost::reset();
    const std::string path = pluginPath(dll);
    library = LoadLibraryA(path.c_str());
    if (!library) {
        ADD_FAILURE() << path << ": LoadLibrary error " << GetLastError();
        return;
    }
    if (beforeMain)
        beforeMain(library);
    auto entry = reinterpret_cast<MainProc>(reinterpret_cast<void*>(GetProcAddress(library, "main")));
    if (entry)
        effect = entry(RecordingHost::callback);
    if (!effect)
        ADD_FAILURE() << path << ": main gave no effect";
}

PluginEditor::~PluginEditor()
{
    closeEffect();
    if (library)
        FreeLibrary(library);
}

VstIntPtr PluginEditor::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return effect ? effect->dispatcher(effect, opcode, index, value, ptr, opt) : 0;
}

ERect PluginEditor::rect()
{
    // The plug-in stores the address of its own rectangle here; the caller gets a copy.
    ERect* r = nullptr;
    dispatch(effEditGetRect, 0, 0, &r);
    return r ? *r : ERect{};
}

bool PluginEditor::open(HWND parent) { return dispatch(effEditOpen, 0, 0, parent) != 0; }
void PluginEditor::close() { dispatch(effEditClose); }
void PluginEditor::idle() { dispatch(effEditIdle); }

void PluginEditor::setParameter(VstInt32 index, float value)
{
    if (effect)
        effect->setParameter(effect, index, value);
}

float PluginEditor::getParameter(VstInt32 index) { return effect ? effect->getParameter(effect, index) : 0.0f; }

void PluginEditor::closeEffect()
{
    if (effect)
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    // Null makes a second close harmless: the destructor calls this again after a test has closed
    // the effect itself.
    effect = nullptr;
}

HWND PluginEditor::editorWindow(HWND parent)
{
    return parent ? FindWindowExA(parent, nullptr, nullptr, nullptr) : nullptr;
}
