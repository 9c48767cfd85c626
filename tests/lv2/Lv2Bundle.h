// A built bundle's library, loaded as a host loads it (dlopen and the
// lv2_descriptor export), and instances of its plug-in driven through the
// descriptor's function pointers only.
#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>
#include <string>

class Lv2Bundle {
public:
    // NAME is the bundle's folder in the Linux dist folder.
    explicit Lv2Bundle(const std::string& name);
    ~Lv2Bundle();
    Lv2Bundle(const Lv2Bundle&) = delete;
    Lv2Bundle& operator=(const Lv2Bundle&) = delete;

    // Empty when the library loaded and has the export.
    const std::string& error() const { return loadError; }
    const LV2_Descriptor* descriptor(uint32_t index) const;
    std::string path() const { return bundlePath; }

private:
    std::string bundlePath;
    std::string loadError;
    void* library = nullptr;
    LV2_Descriptor_Function entry = nullptr;
};

// Instantiated on construction, cleaned up on destruction.
class Lv2Instance {
public:
    Lv2Instance(const LV2_Descriptor* descriptor, double sampleRate, const std::string& bundlePath);
    ~Lv2Instance();
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    bool valid() const { return handle != nullptr; }
    void connect(uint32_t port, const void* data) { d->connect_port(handle, port, const_cast<void*>(data)); }
    void activate() { d->activate(handle); }
    void deactivate() { d->deactivate(handle); }
    void run(uint32_t frames) { d->run(handle, frames); }

private:
    const LV2_Descriptor* d;
    LV2_Handle handle;
};
