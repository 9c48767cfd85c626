// The plug-in under validation, as the checks use it: the module loaded once,
// instances made ready the way hosts make them, and the texts and values they
// compare. Every failure to get there throws CheckFailure.
#pragma once

#include "Check.h"
#include "tools/flickhost/host/PluginInstance.h"

#include <memory>
#include <string>
#include <vector>

class CheckSubject {
public:
    explicit CheckSubject(const std::string& path);

    const PluginModule& module() const { return plugin; }
    void unload() { plugin.unload(); }
    // A new instance after effOpen, effSetSampleRate and effSetBlockSize.
    std::unique_ptr<PluginInstance> instance(float sampleRate = 44100.0f, int blockSize = 512) const;
    // The same, not yet opened: the record just as the entry point returned it.
    std::unique_ptr<PluginInstance> rawInstance() const;

    bool hasEditor() const { return (flags & effFlagsHasEditor) != 0; }
    int flagsAtLoad() const { return flags; }

    // Every parameter's value, name, label and value text, one line each, and the program name.
    static std::string parameterState(const PluginInstance& instance);
    // After another thread set parameters: "" when each one's last value (negative
    // for none) reads back as if set here, else the first that does not, worded
    // "parameter I reads X after <setter> V<where>".
    static std::string lastValuesHeld(const PluginInstance& instance, const std::vector<float>& last,
                                      const std::string& setter, const std::string& where = "");

private:
    PluginModule plugin;
    int flags = 0;
};
