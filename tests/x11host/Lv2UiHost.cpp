/*
 * Plays the host's half of an LV2 UI session. The constructor reads the control defaults and looks
 * up the UI's descriptor, keeping a failure in error for open() to report. Once a UI is
 * instantiated, values is the shared record: write() stores what the UI sends, hostSets() what the
 * test sets, and hostValue() reads either back. The record outlives close(), so a reopened UI is
 * told the latest values rather than the defaults.
 */
#include "Lv2UiHost.h"

#include <dlfcn.h>
#include <lilv/lilv.h>

#include <sstream>

// Ports 0 to controls - 1 are taken to be the controls. One missing default empties the whole
// result, so a caller never gets a list that stops short.
std::vector<float> lv2ControlDefaults(const std::string& bundleDir, const std::string& pluginUri, uint32_t controls)
{
    std::vector<float> out;
    LilvWorld* world = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, (bundleDir + "/").c_str());
    lilv_world_load_bundle(world, bundle);
    LilvNode* uri = lilv_new_uri(world, pluginUri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    for (uint32_t i = 0; plugin && i < controls; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        LilvNode* def = nullptr;
        if (port)
            lilv_port_get_range(plugin, port, &def, nullptr, nullptr);
        if (!def)
            break;
        out.push_back(lilv_node_as_float(def));
        // The range's node belongs to the caller, whereas plugin and port belong to the world and
        // go with it.
        lilv_node_free(def);
    }
    if (out.size() != controls)
        out.clear();
    lilv_node_free(uri);
    lilv_node_free(bundle);
    lilv_world_free(world);
    return out;
}

Lv2UiHost::Lv2UiHost(const std::string& bundleDir, const std::string& uiBinary, const std::string& plugin,
                     const std::string& uiUri, uint32_t controls)
    : bundle(bundleDir + "/"),
      pluginUri(plugin),
      values(lv2ControlDefaults(bundleDir, plugin, controls))
{
    if (values.empty()) {
        error = bundleDir + ": no defaults for " + plugin + "'s controls in its description";
        // Zeros keep the record at its expected size, but descriptor stays null, so open() will
        // return the error.
        values.assign(controls, 0.0f);
        return;
    }
    const std::string path = bundle + uiBinary;
    // RTLD_NOW makes an unresolved symbol fail here, with a message, instead of at some later call
    // into the UI.
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = std::string("dlopen: ") + dlerror();
        return;
    }
    auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
    if (!entry) {
        error = path + " has no lv2ui_descriptor";
        return;
    }
    for (uint32_t i = 0; const LV2UI_Descriptor* d = entry(i); ++i)
        if (d->URI && uiUri == d->URI) {
            descriptor = d;
            break;
        }
    if (!descriptor)
        error = path + " has no UI " + uiUri;
    // These are members because the UI may call through them long after open() has returned; each
    // carries this, from which the static callbacks recover their object.
    touchFeature = LV2UI_Touch{this, touch};
    resizeFeature = LV2UI_Resize{this, resize};
    mapFeature = LV2_URID_Map{this, map};
}

Lv2UiHost::~Lv2UiHost()
{
    // The UI's cleanup function lives in the library, so it must run before dlclose.
    close();
    if (library)
        dlclose(library);
}

void Lv2UiHost::write(LV2UI_Controller controller, uint32_t port, uint32_t bufferSize, uint32_t protocol,
                      const void* buffer)
{
    auto* self = static_cast<Lv2UiHost*>(controller);
    // Only a plain float (protocol 0) for a known port is accepted. Anything else goes into the
    // log as a complaint and leaves values untouched.
    if (protocol != 0 || bufferSize != sizeof(float) || !buffer || port >= self->values.size()) {
        std::ostringstream what;
        what << "write_function(port " << port << ", size " << bufferSize << ", protocol " << protocol << ")";
        self->edits.complain(what.str());
        return;
    }
    const float value = *static_cast<const float*>(buffer);
    self->values[port] = value;
    self->edits.add(Edit{Edit::set, static_cast<int32_t>(port), value});
}

void Lv2UiHost::touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
{
    auto* self = static_cast<Lv2UiHost*>(handle);
    self->edits.add(Edit{grabbed ? Edit::begin : Edit::end, static_cast<int32_t>(port), 0.0f});
}

int Lv2UiHost::resize(LV2UI_Feature_Handle handle, int width, int height)
{
    auto* self = static_cast<Lv2UiHost*>(handle);
    self->askedWidth = width;
    self->askedHeight = height;
    // Zero means success in ui:resize. The request is only recorded for size(); the parent window
    // keeps its dimensions.
    return 0;
}

LV2_URID Lv2UiHost::map(LV2_URID_Map_Handle handle, const char* uri)
{
    auto* self = static_cast<Lv2UiHost*>(handle);
    auto found = self->urids.find(uri);
    if (found != self->urids.end())
        return found->second;
    // Ids count up from 1, because 0 is LV2's sign for a failed mapping: the first URI gets 1, the
    // second 2, and a repeated one its old id.
    const LV2_URID id = static_cast<LV2_URID>(self->urids.size() + 1);
    self->urids[uri] = id;
    return id;
}

std::string Lv2UiHost::open(Display*, Window parent)
{
    if (!descriptor)
        return error;
    // A second open() replaces the running UI, so there is one handle at most to clean up.
    close();
    const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
    const LV2_Feature touchF{LV2_UI__touch, &touchFeature};
    const LV2_Feature resizeF{LV2_UI__resize, &resizeFeature};
    const LV2_Feature mapF{LV2_URID__map, &mapFeature};
    const LV2_Feature idleF{LV2_UI__idleInterface, nullptr};
    const LV2_Feature* features[] = {&parentFeature, &touchF, &resizeF, &mapF, &idleF, nullptr};
    LV2UI_Widget made = nullptr;
    // Passing this as the controller is what lets write() find its object, even if the UI writes
    // before instantiate returns.
    handle = descriptor->instantiate(descriptor, pluginUri.c_str(), bundle.c_str(), write, this, &made, features);
    if (!handle)
        return "instantiate returned no UI";
    widget = static_cast<Window>(reinterpret_cast<uintptr_t>(made));
    if (descriptor->extension_data)
        idler = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    // As hosts do: the UI hears every control's current value once.
    if (descriptor->port_event)
        for (uint32_t port = 0; port < values.size(); ++port)
            descriptor->port_event(handle, port, sizeof(float), 0, &values[port]);
    // From here on an error leaves the UI instantiated: isOpen() is true and close() still has to
    // release it.
    if (!idler)
        return "the UI has no ui:idleInterface";
    if (!widget)
        return "the UI gave no widget";
    return "";
}

void Lv2UiHost::idle()
{
    // A non-zero return is the UI asking to be closed. It is counted, not obeyed.
    if (handle && idler && idler->idle(handle))
        ++closeAsked;
}

void Lv2UiHost::close()
{
    if (!handle)
        return;
    descriptor->cleanup(handle);
    handle = nullptr;
    idler = nullptr;
    widget = 0;
}

void Lv2UiHost::hostSets(int32_t index, float value)
{
    if (index < 0 || static_cast<size_t>(index) >= values.size())
        return;
    // Stored even while no UI is open, so that the next open() passes it on. The edit log holds
    // only what came from the UI.
    values[static_cast<size_t>(index)] = value;
    if (handle && descriptor->port_event)
        descriptor->port_event(handle, static_cast<uint32_t>(index), sizeof(float), 0, &value);
}

float Lv2UiHost::hostValue(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)] : -1.0f;
}

bool Lv2UiHost::size(int& width, int& height) const
{
    if (askedWidth > 0 && askedHeight > 0) {
        width = askedWidth;
        height = askedHeight;
        return true;
    }
    return false;
}

std::unique_ptr<EditorUnderTest> makeLv2Editor(const std::string& bundleDir, const std::string& uiBinary,
                                               const std::string& pluginUri, const std::string& uiUri,
                                               uint32_t controls)
{
    return std::make_unique<Lv2UiHost>(bundleDir, uiBinary, pluginUri, uiUri, controls);
}
