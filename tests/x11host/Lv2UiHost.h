// An LV2 UI loaded as hosts load it: dlopen, lv2ui_descriptor by URI,
// instantiate with ui:parent, ui:touch, ui:resize, urid:map and the idle
// feature; idled through ui:idleInterface, told of values through port_event.
#pragma once

#include "EditorUnderTest.h"

#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>
#include <vector>

// The controls' defaults as a host reads them: from the bundle's description,
// through lilv. Empty when the plug-in or a default is missing.
std::vector<float> lv2ControlDefaults(const std::string& bundleDir, const std::string& pluginUri, uint32_t controls);

class Lv2UiHost : public EditorUnderTest {
public:
    Lv2UiHost(const std::string& bundleDir, const std::string& uiBinary, const std::string& pluginUri,
              const std::string& uiUri, uint32_t controls);
    ~Lv2UiHost() override;

    const std::string& loadError() const { return error; }

    std::string open(Display* hostDisplay, Window parent) override;
    void idle() override;
    void close() override;
    bool isOpen() const override { return handle != nullptr; }
    Window window() const override { return widget; }
    void hostSets(int32_t index, float value) override;
    float hostValue(int32_t index) const override;
    bool size(int& width, int& height) const override;
    const char* format() const override { return "LV2"; }
    // How often the UI asked to close through idle's return value.
    int closeRequests() const { return closeAsked; }

private:
    static void write(LV2UI_Controller controller, uint32_t port, uint32_t bufferSize, uint32_t protocol,
                      const void* buffer);
    static void touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed);
    static int resize(LV2UI_Feature_Handle handle, int width, int height);
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri);

    std::string bundle, pluginUri;
    std::string error;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idler = nullptr;
    Window widget = 0;
    std::vector<float> values;
    int askedWidth = 0, askedHeight = 0;
    int closeAsked = 0;
    std::map<std::string, LV2_URID> urids;
    LV2UI_Touch touchFeature{};
    LV2UI_Resize resizeFeature{};
    LV2_URID_Map mapFeature{};
};
