// A plug-in DLL loaded the way hosts load one: LoadLibrary, then the entry point
// "VSTPluginMain" (the 2.4 name) or, failing that, "main".
#pragma once

#include "vst/AEffect.h"

#include <windows.h>

#include <string>

using PluginEntry = AEffect*(VSTCALLBACK*)(audioMasterCallback audioMaster);

class PluginModule {
public:
    PluginModule() = default;
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // False with a one-line reason: missing file, not a DLL of this bitness,
    // a DLL that does not load, or one without a VST 2 entry point.
    bool load(const std::string& path, std::string& error);
    void unload();

    HMODULE handle() const { return module; }
    PluginEntry entry() const { return entryPoint; }
    const char* entryName() const { return entryPointName; }
    const std::string& path() const { return modulePath; }

    // "32" or "64": the bitness of this host, and so of the plug-ins it can load.
    static const char* hostBits();

private:
    HMODULE module = nullptr;
    PluginEntry entryPoint = nullptr;
    const char* entryPointName = "";
    std::string modulePath;
};
