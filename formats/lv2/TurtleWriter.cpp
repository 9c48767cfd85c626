#include "TurtleWriter.h"

#include "effect/ParameterTable.h"
#include "effect/Vendor.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kPrefixes = "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                  "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                  "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix rdf:  <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n";

constexpr const char* kLicence = "http://opensource.org/licenses/MIT";
constexpr const char* kPluginComment =
    "Flips the polarity of one sample frame out of every L + 1; the frames between pass unchanged. "
    "An optional fold maps every sample b to sign(b) x (1 - |b|), so quiet samples come out loud.";

// Turtle text of a string: quotes and backslashes escaped.
std::string quoted(const char* text)
{
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\')
            out += '\\';
        out += *c;
    }
    return out + "\"";
}

// The shortest decimal that reads back as the same float, always with a point
// so that Turtle takes it as a decimal.
std::string decimal(float value)
{
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    std::string out = text;
    if (out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out;
}

// The VST 2 names are padded for fixed-width host panels; LV2 hosts lay out
// names themselves.
std::string trimmed(const char* name)
{
    std::string text = name;
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string scalePoints(const ParameterInfo& info)
{
    std::string out;
    const char* separator = "\t\tlv2:scalePoint ";
    for (int k = 0; k < info.scalePoints.count; ++k) {
        const float value = info.scalePoints.values[k];
        char label[kEditorTextSize] = {};
        info.pointLabel(value, label);
        out += separator;
        out += "[ rdfs:label " + quoted(label) + " ; rdf:value " + decimal(value) + " ]";
        separator = " ,\n\t\t\t";
    }
    return out + " ;\n";
}

std::string controlPort(const ParameterInfo& info)
{
    std::string out = "\t[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n";
    out += "\t\tlv2:index " + std::to_string(info.index) + " ;\n";
    out += "\t\tlv2:symbol " + quoted(info.symbol) + " ;\n";
    out += "\t\tlv2:name " + quoted(trimmed(info.name).c_str()) + " ;\n";
    out += "\t\tlv2:default " + decimal(info.defaultValue) + " ;\n";
    out += "\t\tlv2:minimum " + decimal(info.minimum) + " ;\n";
    out += "\t\tlv2:maximum " + decimal(info.maximum) + " ;\n";
    if (info.toggle)
        out += "\t\tlv2:portProperty lv2:toggled ;\n";
    out += scalePoints(info);
    out += "\t\trdfs:comment " + quoted(info.comment) + "\n\t]";
    return out;
}

// Named as the VST 2 build names its pins: symbol from the short label.
std::string audioPort(uint32_t index, bool input, int32_t channel)
{
    const std::string number = std::to_string(channel + 1);
    std::string out = "\t[\n\t\ta lv2:AudioPort , ";
    out += input ? "lv2:InputPort ;\n" : "lv2:OutputPort ;\n";
    out += "\t\tlv2:index " + std::to_string(index) + " ;\n";
    out += std::string("\t\tlv2:symbol \"") + (input ? "in_" : "out_") + number + "\" ;\n";
    char name[64];
    std::snprintf(name, sizeof name, input ? kInputPinLabel : kOutputPinLabel, static_cast<long>(channel) + 1);
    out += std::string("\t\tlv2:name \"") + name + "\"\n\t]";
    return out;
}

std::string ports(int32_t channels)
{
    std::string out = "\tlv2:port\n";
    const char* separator = "";
    for (const ParameterInfo& info : kParameters) {
        out += separator + controlPort(info);
        separator = " ,\n";
    }
    for (int32_t ch = 0; ch < channels; ++ch)
        out += separator + audioPort(kFirstAudioInput + static_cast<uint32_t>(ch), true, ch);
    for (int32_t ch = 0; ch < channels; ++ch)
        out += separator + audioPort(firstAudioOutput(channels) + static_cast<uint32_t>(ch), false, ch);
    return out + " .\n";
}

} // namespace

// The editor, an X11 UI in a library of its own: it must have the host's window
// to live in, takes a size and gestures when offered, and draws on idle.
std::string uiTurtle(const Lv2Traits& traits)
{
    std::string out = std::string("<") + traits.uiUri + ">\n\ta ui:X11UI ;\n";
    out += std::string("\tui:binary <") + kLv2UiBinary + "> ;\n";
    out += "\tlv2:requiredFeature ui:parent , ui:idleInterface ;\n";
    out += "\tlv2:optionalFeature ui:resize , ui:touch ;\n";
    out += "\tlv2:extensionData ui:idleInterface ;\n";
    // Every control's value comes to the UI, from automation, presets or another UI.
    const char* separator = "\tui:portNotification ";
    for (const ParameterInfo& info : kParameters) {
        out += separator;
        out += std::string("[\n\t\tui:plugin <") + traits.uri + "> ;\n";
        out += "\t\tlv2:symbol " + quoted(info.symbol) + " ;\n";
        out += "\t\tui:protocol ui:floatProtocol\n\t]";
        separator = " , ";
    }
    out += " .\n";
    return out;
}

std::string manifestTurtle(const Lv2Traits& traits)
{
    std::string out = "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                      "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                      "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n";
    out += std::string("<") + traits.uri + ">\n\ta lv2:Plugin ;\n";
    out += std::string("\tlv2:binary <") + kLv2Binary + "> ;\n";
    out += std::string("\tui:ui <") + traits.uiUri + "> ;\n";
    out += std::string("\trdfs:seeAlso <") + kLv2Description + "> .\n\n";
    out += uiTurtle(traits);
    return out;
}

std::string descriptionTurtle(const Lv2Traits& traits, PluginVersion version)
{
    std::string out = kPrefixes;
    out += std::string("<") + traits.uri + ">\n\ta lv2:Plugin , lv2:DistortionPlugin ;\n";
    out += "\tdoap:name " + std::string(quoted(traits.variant.effectName)) + " ;\n";
    out += std::string("\tdoap:license <") + kLicence + "> ;\n";
    out += "\tdoap:maintainer [\n\t\tfoaf:name " + quoted(kVendor) + " ;\n";
    out += std::string("\t\tfoaf:homepage <") + kHomePage + ">\n\t] ;\n";
    out += "\tlv2:minorVersion " + std::to_string(version.minor) + " ;\n";
    out += "\tlv2:microVersion " + std::to_string(version.micro) + " ;\n";
    out += "\tlv2:optionalFeature lv2:hardRTCapable ;\n";
    out += "\trdfs:comment " + quoted(kPluginComment) + " ;\n";
    out += ports(traits.variant.numChannels);
    return out;
}
