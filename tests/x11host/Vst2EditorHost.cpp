/*
 * Hosts one VST 2 plug-in and its editor. The constructor loads the library and opens the effect,
 * open() and close() bracket the editor, and the destructor undoes it all in reverse. Edits reach
 * the log through the static callback, while parameter values stay in the plug-in, where
 * hostValue() reads them.
 */
#include "Vst2EditorHost.h"

#include "ParentWindow.h"

#include <dlfcn.h>

#include <sstream>

namespace {

using MainProc = AEffect* (*)(audioMasterCallback);

// The callback has no room for a host object until the plug-in exists; one
// plug-in at a time is loaded here.
Vst2EditorHost* current = nullptr;

} // namespace

Vst2EditorHost::Vst2EditorHost(const std::string& path)
{
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = std::string("dlopen: ") + dlerror();
        return;
    }
    auto entry = reinterpret_cast<MainProc>(dlsym(library, "VSTPluginMain"));
    if (!entry) {
        error = path + " has no VSTPluginMain";
        return;
    }
    // Set before the entry point runs, because a plug-in may call back from inside it, typically
    // to ask for the version.
    current = this;
    plugin = entry(callback);
    if (!plugin || plugin->magic != kEffectMagic) {
        error = path + ": VSTPluginMain gave no effect";
        // Cleared so that the destructor and the null checks elsewhere never call into something
        // that is not an effect.
        plugin = nullptr;
        return;
    }
    // From here the callback finds its host through the effect itself and no longer depends on
    // current.
    plugin->resvd1 = reinterpret_cast<VstIntPtr>(this);
    dispatch(effOpen);
    if (!(plugin->flags & effFlagsHasEditor))
        error = path + " says it has no editor (effFlagsHasEditor)";
}

Vst2EditorHost::~Vst2EditorHost()
{
    close();
    // effClose runs plug-in code, so it has to come before dlclose.
    if (plugin)
        dispatch(effClose);
    if (library)
        dlclose(library);
    if (current == this)
        current = nullptr;
}

VstIntPtr Vst2EditorHost::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr) const
{
    // Callers make sure that plugin is not null.
    return plugin->dispatcher(plugin, opcode, index, value, ptr, 0.0f);
}

VstIntPtr VSTCALLBACK Vst2EditorHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                                               float opt)
{
    // A null effect, or one whose resvd1 is not yet filled, means the call came during
    // construction.
    Vst2EditorHost* self = effect && effect->resvd1 ? reinterpret_cast<Vst2EditorHost*>(effect->resvd1) : current;
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterAutomate:
        if (self)
            self->edits.add(Edit{Edit::set, index, opt});
        return 0;
    case audioMasterBeginEdit:
        if (self)
            self->edits.add(Edit{Edit::begin, index, 0.0f});
        return 1;
    case audioMasterEndEdit:
        if (self)
            self->edits.add(Edit{Edit::end, index, 0.0f});
        return 1;
    default:
        return 0;
    }
}

bool Vst2EditorHost::size(int& width, int& height) const
{
    if (!plugin)
        return false;
    ERect* rect = nullptr;
    // The plug-in sets the pointer to a rectangle of its own, so nothing is freed here.
    dispatch(effEditGetRect, 0, 0, &rect);
    if (!rect)
        return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return width > 0 && height > 0;
}

std::string Vst2EditorHost::open(Display* hostDisplay, Window parent)
{
    if (!error.empty())
        return error;
    close();
    // Asked before effEditOpen, when a host has to size the parent; zeros record that no usable
    // size was given.
    if (!size(widthBefore, heightBefore))
        widthBefore = heightBefore = 0;
    // Ardour hands its own Display in value; the editor must use one of its own.
    if (!dispatch(effEditOpen, 0, reinterpret_cast<VstIntPtr>(hostDisplay), reinterpret_cast<void*>(parent)))
        return "effEditOpen returned 0";
    // Set before the window check, so that close() still sends effEditClose when open() reports a
    // wrong number of windows.
    opened = true;
    editorWindow = 0;
    Window root = 0, up = 0, *list = nullptr;
    unsigned count = 0;
    if (XQueryTree(hostDisplay, parent, &root, &up, &list, &count)) {
        if (count == 1)
            editorWindow = list[0];
        if (list)
            XFree(list);
        if (count != 1) {
            std::ostringstream what;
            what << "effEditOpen left " << count << " windows in the parent, not one";
            return what.str();
        }
    }
    return "";
}

void Vst2EditorHost::idle()
{
    if (opened)
        dispatch(effEditIdle);
}

void Vst2EditorHost::close()
{
    // Makes repeated calls harmless, which open() and the destructor rely on.
    if (!opened)
        return;
    dispatch(effEditClose);
    opened = false;
    editorWindow = 0;
}

void Vst2EditorHost::hostSets(int32_t index, float value)
{
    if (plugin)
        plugin->setParameter(plugin, index, value);
}

// Without a plug-in the answer is -1, outside VST 2's parameter range of 0 to 1.
float Vst2EditorHost::hostValue(int32_t index) const { return plugin ? plugin->getParameter(plugin, index) : -1.0f; }

std::unique_ptr<EditorUnderTest> makeVst2Editor(const std::string& path)
{
    return std::make_unique<Vst2EditorHost>(path);
}
