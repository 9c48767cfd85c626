// flickhost info PLUGIN.dll: everything a host learns about a plug-in without
// processing audio or opening its editor.
#include "Arguments.h"
#include "Commands.h"
#include "tools/flickhost/host/CommonCapabilities.h"
#include "tools/flickhost/host/PluginInstance.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr const char* kCommand = "info";

struct FlagName {
    VstInt32 flag;
    const char* name;
};

constexpr FlagName kFlagNames[] = {
    {effFlagsHasEditor, "HasEditor"},
    {effFlagsHasClip, "HasClip"},
    {effFlagsHasVu, "HasVu"},
    {effFlagsCanMono, "CanMono"},
    {effFlagsCanReplacing, "CanReplacing"},
    {effFlagsProgramChunks, "ProgramChunks"},
    {effFlagsIsSynth, "IsSynth"},
    {effFlagsNoSoundInStop, "NoSoundInStop"},
    {effFlagsExtIsAsync, "ExtIsAsync"},
    {effFlagsExtHasBuffer, "ExtHasBuffer"},
    {effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
};

constexpr const char* kCategories[] = {"unknown",     "effect",          "synth",   "analysis",
                                       "mastering",   "spacializer",     "room fx", "surround fx",
                                       "restoration", "offline process", "shell",   "generator"};

// Texts in quotes with unprintable bytes escaped, so padding and junk both show.
std::string quoted(const std::string& text)
{
    std::string result = "\"";
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            result += escape;
        } else {
            result += static_cast<char>(c);
        }
    }
    return result + "\"";
}

std::string fourCharacters(VstInt32 value)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF);
    return quoted(text);
}

void field(const char* name, const std::string& value) { std::printf("%-24s%s\n", name, value.c_str()); }
void field(const char* name, long long value) { field(name, std::to_string(value)); }

std::string flagText(VstInt32 flags)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld (0x%lX)", static_cast<long>(flags), static_cast<unsigned long>(flags));
    std::string result = text;
    for (const FlagName& entry : kFlagNames)
        if (flags & entry.flag)
            result += std::string(" ") + entry.name;
    return result;
}

void printRecord(const PluginModule& module, const AEffect& effect)
{
    char hex[32];
    field("plugin", module.path());
    field("entry point", module.entryName());
    std::snprintf(hex, sizeof hex, "0x%08lX ", static_cast<unsigned long>(static_cast<uint32_t>(effect.magic)));
    field("magic", hex + fourCharacters(effect.magic));
    std::snprintf(hex, sizeof hex, "0x%08lX ", static_cast<unsigned long>(static_cast<uint32_t>(effect.uniqueID)));
    field("uniqueID", hex + fourCharacters(effect.uniqueID));
    field("version", effect.version);
    field("numPrograms", effect.numPrograms);
    field("numParams", effect.numParams);
    field("numInputs", effect.numInputs);
    field("numOutputs", effect.numOutputs);
    field("flags", flagText(effect.flags));
    field("initialDelay", effect.initialDelay);
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%g", static_cast<double>(effect.ioRatio));
    field("ioRatio", ratio);
    field("process", effect.process ? "yes" : "no");
    field("processReplacing", effect.processReplacing ? "yes" : "no");
    field("processDoubleReplacing", effect.processDoubleReplacing ? "yes" : "no");
}

void printAnswers(const PluginInstance& plugin)
{
    field("effect name", quoted(plugin.text(effGetEffectName)));
    field("vendor", quoted(plugin.text(effGetVendorString)));
    field("product", quoted(plugin.text(effGetProductString)));
    field("vendor version", plugin.dispatch(effGetVendorVersion));
    field("VST version", plugin.dispatch(effGetVstVersion));
    const VstIntPtr category = plugin.dispatch(effGetPlugCategory);
    const bool known = category >= 0 && category < static_cast<VstIntPtr>(std::size(kCategories));
    field("category", std::to_string(category) + " (" + (known ? kCategories[category] : "?") + ")");
    field("tail size", plugin.dispatch(effGetTailSize));
    field("program", std::to_string(plugin.dispatch(effGetProgram)) + " " + quoted(plugin.text(effGetProgramName)));
    ERect* rect = nullptr;
    if ((plugin.effect()->flags & effFlagsHasEditor) && plugin.dispatch(effEditGetRect, 0, 0, &rect) && rect)
        field("editor", std::to_string(rect->right - rect->left) + " x " + std::to_string(rect->bottom - rect->top));
    else
        field("editor", "none");
}

void printParameters(const PluginInstance& plugin)
{
    const AEffect& effect = *plugin.effect();
    field("parameters", effect.numParams);
    for (VstInt32 i = 0; i < effect.numParams; ++i) {
        std::printf("  %-4ld name %s value %g text %s label %s\n", static_cast<long>(i),
                    quoted(plugin.text(effGetParamName, i)).c_str(), static_cast<double>(plugin.getParameter(i)),
                    quoted(plugin.text(effGetParamDisplay, i)).c_str(),
                    quoted(plugin.text(effGetParamLabel, i)).c_str());
    }
}

void printPins(const PluginInstance& plugin, const char* title, VstInt32 opcode, VstInt32 count)
{
    field(title, count);
    for (VstInt32 i = 0; i < count; ++i) {
        VstPinProperties pin{};
        if (!plugin.dispatch(opcode, i, 0, &pin)) {
            std::printf("  %-4ld (no properties)\n", static_cast<long>(i));
            continue;
        }
        pin.label[sizeof pin.label - 1] = 0;
        pin.shortLabel[sizeof pin.shortLabel - 1] = 0;
        std::printf("  %-4ld %s short %s flags %ld%s%s\n", static_cast<long>(i), quoted(pin.label).c_str(),
                    quoted(pin.shortLabel).c_str(), static_cast<long>(pin.flags),
                    pin.flags & kVstPinIsActive ? " active" : "", pin.flags & kVstPinIsStereo ? " stereo" : "");
    }
}

void printCanDo(const PluginInstance& plugin)
{
    std::printf("canDo\n");
    for (const char* capability : kCommonCapabilities) {
        char text[64];
        std::strcpy(text, capability);
        const VstIntPtr answer = plugin.dispatch(effCanDo, 0, 0, text);
        std::printf("  %-24s%ld (%s)\n", capability, static_cast<long>(answer),
                    answer > 0   ? "yes"
                    : answer < 0 ? "no"
                                 : "don't know");
    }
}

} // namespace

int runInfo(const CommandArgs& args)
{
    const Arguments parsed(args, {}, {});
    std::string error;
    if (!parsed.complete(1, "info takes one PLUGIN.dll", error))
        return reportUsage(kCommand, error);
    PluginModule module;
    if (!module.load(parsed.positionals()[0], error))
        return reportError(error);
    std::unique_ptr<PluginInstance> plugin = PluginInstance::create(module, error);
    if (!plugin)
        return reportError(error);
    // The record as the entry point left it, before effOpen can change anything.
    printRecord(module, *plugin->effect());
    plugin->dispatch(effOpen);
    printAnswers(*plugin);
    printParameters(*plugin);
    printPins(*plugin, "inputs", effGetInputProperties, plugin->effect()->numInputs);
    printPins(*plugin, "outputs", effGetOutputProperties, plugin->effect()->numOutputs);
    printCanDo(*plugin);
    plugin.reset();
    std::fflush(stdout);
    return kExitOk;
}
