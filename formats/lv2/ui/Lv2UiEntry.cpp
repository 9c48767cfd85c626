// The UI library's one export: the descriptor of this build's X11 UI.
#include "FlickwiseUi.h"
#include "formats/lv2/Lv2Traits.h"

#include <cstring>
#include <new>

namespace {

// What the UI takes from the host's feature list; a feature the host does not offer stays null.
struct Features {
    void* parent = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
};

Features featuresOf(const LV2_Feature* const* features)
{
    Features found;
    // The list ends at a null entry and may itself be null. Entries without a URI are passed over,
    // and if a URI occurs twice the later one wins.
    for (const LV2_Feature* const* f = features; f && *f; ++f) {
        if (!(*f)->URI)
            continue;
        if (std::strcmp((*f)->URI, LV2_UI__parent) == 0)
            found.parent = (*f)->data;
        else if (std::strcmp((*f)->URI, LV2_UI__resize) == 0)
            found.resize = static_cast<const LV2UI_Resize*>((*f)->data);
        else if (std::strcmp((*f)->URI, LV2_UI__touch) == 0)
            found.touch = static_cast<const LV2UI_Touch*>((*f)->data);
    }
    return found;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    const Features found = featuresOf(features);
    // Without a parent there is nowhere to put the window: ui:parent is required.
    if (!widget || !found.parent || !pluginUri || std::strcmp(pluginUri, kLv2Build.uri) != 0)
        return nullptr;
    // No exception may cross this C interface: it becomes a null handle, the same answer as the
    // other failures.
    try {
        auto* ui = new (std::nothrow) FlickwiseUi(write, controller, found.touch);
        if (!ui)
            return nullptr;
        // The host gets no handle in this case and so cannot call cleanup; the object has to be
        // deleted here.
        if (!ui->open(found.parent)) {
            delete ui;
            return nullptr;
        }
        *widget = ui->widget();
        const ERect* rect = nullptr;
        ERect* editorRect = nullptr;
        if (ui->getEditor().getRect(&editorRect))
            rect = editorRect;
        // The host wants a size, not edges: left 10 and right 410 give a width of 400. Without
        // ui:resize the UI still opens.
        if (found.resize && found.resize->ui_resize && rect)
            found.resize->ui_resize(found.resize->handle, rect->right - rect->left, rect->bottom - rect->top);
        return ui;
    } catch (...) {
        return nullptr;
    }
}

// The handle is the pointer instantiate returned; the destructor closes the editor.
void cleanup(LV2UI_Handle handle) { delete static_cast<FlickwiseUi*>(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer)
{
    static_cast<FlickwiseUi*>(handle)->portEvent(port, bufferSize, format, buffer);
}

int idle(LV2UI_Handle handle) { return static_cast<FlickwiseUi*>(handle)->idle(); }

const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri)
{
    return uri && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

const LV2UI_Descriptor kDescriptor = {kLv2Build.uiUri, instantiate, cleanup, portEvent, extensionData};

} // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    // Hosts count up from 0 until they get null, so index 1 ends the list after this one UI.
    return index == 0 ? &kDescriptor : nullptr;
}
