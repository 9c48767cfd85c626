// The --param options of render and editor: INDEX=VALUE, or NAME=VALUE with the
// name the plug-in gives the parameter (effGetParamName) trimmed of spaces, so
// that scripts can say leap=0.5 instead of counting. VALUE lies from 0 to 1.
#pragma once

#include "Arguments.h"

#include "tools/flickhost/host/PluginInstance.h"

#include <string>
#include <utility>
#include <vector>

class ParameterArguments {
public:
    using Setting = std::pair<VstInt32, float>;

    // Reads every --param; false with a one-line reason when one is malformed.
    bool parse(const Arguments& parsed, std::string& error);
    // The settings in the order given, or an exit code after the error line: a
    // name the plug-in does not have is a usage error, an index past its
    // parameters a failure.
    int resolve(const char* command, const PluginInstance& plugin, std::vector<Setting>& settings) const;

private:
    struct Given {
        std::string text; // as typed, for messages
        std::string key; // the index's digits or the trimmed name
        long long index = -1; // -1 for a name
        float value = 0.0f;
    };
    std::vector<Given> given;
};
