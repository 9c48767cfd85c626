#include "ParameterArguments.h"

#include "Commands.h"

namespace {

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool isIndex(const std::string& key) { return key.find_first_not_of("0123456789") == std::string::npos; }

// The names listed in a message: enough to spot a typing error in one line.
constexpr VstInt32 kNamesShown = 16;

// Every index whose trimmed name is the key; more than one leaves the name ambiguous.
std::vector<VstInt32> named(const PluginInstance& plugin, const std::string& key, std::string& names)
{
    std::vector<VstInt32> found;
    for (VstInt32 i = 0; i < plugin.effect()->numParams; ++i) {
        const std::string name = trimmed(plugin.text(effGetParamName, i));
        if (i < kNamesShown)
            names += (i ? ", " : "") + name;
        else if (i == kNamesShown)
            names += ", ...";
        if (name == key)
            found.push_back(i);
    }
    return found;
}

std::string parameterCount(VstInt32 count)
{
    if (count <= 0)
        return "the plug-in has no parameters";
    return "the plug-in has " + std::to_string(count) + " parameters (0 to " + std::to_string(count - 1) + ")";
}

} // namespace

bool ParameterArguments::parse(const Arguments& parsed, std::string& error)
{
    for (const std::string& text : parsed.values("--param")) {
        const size_t equals = text.find('=');
        Given entry{text, trimmed(text.substr(0, equals == std::string::npos ? 0 : equals))};
        const bool keyOk = !entry.key.empty() &&
                           (!isIndex(entry.key) || Arguments::parseInteger(entry.key, 0, 0x7FFFFFFF, entry.index));
        if (equals == std::string::npos || !keyOk || !Arguments::parseFloat(text.substr(equals + 1), entry.value)) {
            error = "--param takes INDEX=VALUE or NAME=VALUE, e.g. 1=0.25; got '" + text + "'";
            return false;
        }
        if (entry.value < 0.0f || entry.value > 1.0f) {
            error = "--param " + text + ": VST 2 parameter values lie between 0 and 1";
            return false;
        }
        given.push_back(entry);
    }
    return true;
}

int ParameterArguments::resolve(const char* command, const PluginInstance& plugin, std::vector<Setting>& settings) const
{
    const VstInt32 count = plugin.effect()->numParams;
    for (const Given& entry : given) {
        if (entry.index >= 0) {
            if (entry.index >= count)
                return reportError("--param " + entry.key + ": " + parameterCount(count));
            settings.emplace_back(static_cast<VstInt32>(entry.index), entry.value);
            continue;
        }
        std::string names;
        const std::vector<VstInt32> found = named(plugin, entry.key, names);
        if (found.size() == 1) {
            settings.emplace_back(found[0], entry.value);
            continue;
        }
        const std::string problem = found.empty() ? "no parameter is named '" : "several parameters are named '";
        return reportUsage(command,
                           "--param " + entry.text + ": " + problem + entry.key + "'" +
                               (count > 0 ? " (its parameters: " + names + ")" : ", " + parameterCount(count)));
    }
    return kExitOk;
}
