/*
 * Loads a bundle's shared library and hands out the descriptors its export returns, then
 * instantiates and cleans up a plug-in through one; a failure leaves error text or a null handle,
 * with nothing thrown.
 */
#include "Lv2Bundle.h"

#include <dlfcn.h>

Lv2Bundle::Lv2Bundle(const std::string& name) : bundlePath(std::string(FW_LV2_DIR) + "/" + name + "/")
{
    const std::string file = bundlePath + "flickwise.so";
    library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* why = dlerror();
        loadError = "cannot load " + file + ": " + (why ? why : "?");
        return;
    }
    entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
    if (!entry)
        loadError = file + " has no lv2_descriptor";
}

Lv2Bundle::~Lv2Bundle()
{
    if (library)
        dlclose(library);
}

const LV2_Descriptor* Lv2Bundle::descriptor(uint32_t index) const { return entry ? entry(index) : nullptr; }

Lv2Instance::Lv2Instance(const LV2_Descriptor* descriptor, double sampleRate, const std::string& bundlePath)
    : d(descriptor),
      handle(nullptr)
{
    // LV2 wants a null-terminated array here, so having no features still takes an array.
    static const LV2_Feature* const noFeatures[] = {nullptr};
    if (d)
        handle = d->instantiate(d, sampleRate, bundlePath.c_str(), noFeatures);
}

Lv2Instance::~Lv2Instance()
{
    if (handle)
        d->cleanup(handle);
}
