/*
 * Builds the Turtle texts of an LV2 bundle as strings: the manifest, the plug-in's description and
 * its preset. The functions at the end append fragments from the helpers above them, which take
 * their facts from the traits, the parameter table and the vendor and program constants. In Turtle
 * a subject's statements are joined by semicolons and closed by one full stop, so each helper
 * leaves a fixed ending that its caller relies on. No state is kept between calls, and writing the
 * files is left to the caller.
 */
#include "TurtleWriter.h"

#include "effect/ParameterTable.h"
#include "effect/Program.h"
#include "effect/Vendor.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Each text starts with its own set of prefixes, and a term whose prefix is not declared there
// makes the whole file unreadable. A new prefix used in controlPort() therefore belongs here, one
// used in uiTurtle() in kManifestPrefixes.
constexpr const char* kPrefixes = "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                  "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                  "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix pg:   <http://lv2plug.in/ns/ext/port-groups#> .\n"
                                  "@prefix rdf:  <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n";
constexpr const char* kManifestPrefixes = "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                                          "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                          "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                          "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n";
constexpr const char* kPresetPrefixes = "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                                        "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n";

constexpr const char* kLicence = "http://opensource.org/licenses/MIT";
constexpr const char* kPluginComment =
    "Flips the polarity of one sample frame out of every L + 1; the frames between pass unchanged. "
    "An optional fold maps every sample b to sign(b) x (1 - |b|), so quiet samples come out loud.";

// Turtle text of a string: quotes and backslashes escaped.
std::string quoted(const char* text)
{
    // Line breaks pass through unescaped, and a Turtle string in single quote marks cannot hold
    // them, so the text must be one line.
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
    // Nine significant digits identify any finite float, so the loop ends on a match. 0.09f
    // matches at one digit; 0.25f fails as 0.2 and matches at two.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    std::string out = text;
    // %g drops the point from whole numbers: 1.0f arrives as "1", which Turtle would read as an
    // integer, and leaves as "1.0".
    if (out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out;
}

// The VST 2 names are padded for fixed-width host panels; LV2 hosts lay out
// names themselves.
std::string trimmed(const char* name)
{
    std::string text = name;
    // For "  leap  " the first letter is at 2 and the last at 5, so 5 - 2 + 1 = 4 characters are
    // kept. A name of spaces alone returns early, because substr() throws when it starts at npos.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The first point carries the predicate, and the others follow a comma as further objects of it.
// Leap's point at 0.5 comes out as "29 samples": 80 x 0.5^1.5 is 28.28, cut to 28, plus 1.
std::string scalePoints(const ParameterInfo& info)
{
    std::string out;
    const char* separator = "\t\tlv2:scalePoint ";
    for (int k = 0; k < info.scalePoints.count; ++k) {
        const float value = info.scalePoints.values[k];
        // The size must be kEditorTextSize, since leapToText() and flipGainText() may write that
        // much; implodeDisplay() needs only kParamTextSize.
        char label[kEditorTextSize] = {};
        info.pointLabel(value, label);
        out += separator;
        out += "[ rdfs:label " + quoted(label) + " ; rdf:value " + decimal(value) + " ]";
        separator = " ,\n\t\t\t";
    }
    return out + " ;\n";
}

// Returns one bracketed node with no separator after it, because ports() puts the commas between
// nodes. The comment comes last and so has no semicolon; a statement added after it must supply
// one.
std::string controlPort(const ParameterInfo& info)
{
    std::string out = "\t[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n";
    // The same number reaches FlickwisePlugin::connectPort(), which takes the ports below
    // kFirstAudioInput as parameter indices.
    out += "\t\tlv2:index " + std::to_string(info.index) + " ;\n";
    out += "\t\tlv2:symbol " + quoted(info.symbol) + " ;\n";
    out += "\t\tlv2:name " + quoted(trimmed(info.name).c_str()) + " ;\n";
    out += "\t\tlv2:default " + decimal(info.defaultValue) + " ;\n";
    out += "\t\tlv2:minimum " + decimal(info.minimum) + " ;\n";
    out += "\t\tlv2:maximum " + decimal(info.maximum) + " ;\n";
    // Hosts read a toggled port as on for any value above 0, and meantValue() reads it the same
    // way.
    if (info.toggle)
        out += "\t\tlv2:portProperty lv2:toggled ;\n";
    out += scalePoints(info);
    out += "\t\trdfs:comment " + quoted(info.comment) + "\n\t]";
    return out;
}

// The audio ports of each side form one group, so that hosts connect them as
// a pair (or a single channel) and know which is left and which is right.
struct ChannelRole {
    // Empty for mono, where audioPort() then names the port by its side alone.
    const char* name;
    // A prefixed Turtle name, written without quotes.
    const char* designation;
};
constexpr ChannelRole kStereoRoles[] = {{"Left", "pg:left"}, {"Right", "pg:right"}};
constexpr ChannelRole kMonoRole{"", "pg:center"};

// The angle brackets are part of the result. The group's definition, its ports and the plug-in's
// main input and output all take the URI from here, so they cannot point at different groups.
std::string groupUri(const Lv2Traits& traits, bool input)
{
    return std::string("<") + traits.uri + (input ? "#in" : "#out") + ">";
}

std::string groups(const Lv2Traits& traits)
{
    const char* kind = traits.variant.numChannels == 2 ? "pg:StereoGroup" : "pg:MonoGroup";
    std::string out;
    for (bool input : {true, false}) {
        out += groupUri(traits, input) + "\n";
        out += std::string("\ta ") + (input ? "pg:InputGroup" : "pg:OutputGroup") + " , " + kind + " ;\n";
        out += std::string("\tlv2:symbol \"") + (input ? "in" : "out") + "\" ;\n";
        // The line ends without a semicolon because only the output group goes on, with a
        // pg:source that ties it to the input group.
        out += std::string("\tlv2:name \"") + (input ? "Input" : "Output") + "\"";
        if (!input)
            out += " ;\n\tpg:source " + groupUri(traits, true);
        out += " .\n\n";
    }
    return out;
}

// Symbols as the VST 2 build's short pin labels; names as hosts show channels.
std::string audioPort(const Lv2Traits& traits, uint32_t index, bool input, int32_t channel)
{
    // A stereo channel must be 0 or 1, as it indexes the roles directly; mono ignores it.
    const ChannelRole& role = traits.variant.numChannels == 2 ? kStereoRoles[channel] : kMonoRole;
    const std::string side = input ? "In" : "Out";
    std::string out = "\t[\n\t\ta lv2:AudioPort , ";
    out += input ? "lv2:InputPort ;\n" : "lv2:OutputPort ;\n";
    out += "\t\tlv2:index " + std::to_string(index) + " ;\n";
    out += std::string("\t\tlv2:symbol \"") + (input ? "in_" : "out_") + std::to_string(channel + 1) + "\" ;\n";
    // Gives "Left In" or "Right Out" for stereo, and just "In" or "Out" for mono.
    out += "\t\tlv2:name " + quoted((*role.name ? std::string(role.name) + " " + side : side).c_str()) + " ;\n";
    out += "\t\tpg:group " + groupUri(traits, input) + " ;\n";
    out += std::string("\t\tlv2:designation ") + role.designation + "\n\t]";
    return out;
}

// Written apart from controlPort() because the switch has no row in kParameters. Its lv2:enabled
// designation is what lets hosts tie their own bypass to it.
std::string enabledPortTurtle(int32_t channels)
{
    std::string out = "\t[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n";
    // The last port: 7 for stereo, after three controls, two inputs and two outputs, and 5 for
    // mono.
    out += "\t\tlv2:index " + std::to_string(enabledPort(channels)) + " ;\n";
    out += "\t\tlv2:symbol " + quoted(kEnabledPort.symbol) + " ;\n";
    out += "\t\tlv2:name " + quoted(kEnabledPort.name) + " ;\n";
    out += "\t\tlv2:default " + decimal(kEnabledPort.defaultValue) + " ;\n";
    out += "\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 1.0 ;\n";
    out += "\t\tlv2:designation lv2:enabled ;\n";
    out += "\t\tlv2:portProperty lv2:toggled , lv2:integer ;\n";
    out += "\t\trdfs:comment \"Off: every output is its input, and the flips wait.\"\n\t]";
    return out;
}

// Lists the ports in the order of their indices and closes the subject with a full stop, so this
// must be the last thing appended to the plug-in's description.
std::string ports(const Lv2Traits& traits)
{
    const int32_t channels = traits.variant.numChannels;
    std::string out = "\tlv2:port\n";
    const char* separator = "";
    for (const ParameterInfo& info : kParameters) {
        out += separator + controlPort(info);
        // Stays a comma from here on, so the audio ports and the switch below need no first-item
        // case.
        separator = " ,\n";
    }
    for (int32_t ch = 0; ch < channels; ++ch)
        out += separator + audioPort(traits, kFirstAudioInput + static_cast<uint32_t>(ch), true, ch);
    for (int32_t ch = 0; ch < channels; ++ch)
        out += separator + audioPort(traits, firstAudioOutput(channels) + static_cast<uint32_t>(ch), false, ch);
    out += separator + enabledPortTurtle(channels);
    return out + " .\n";
}

// The manifest and the presets file must name the same subject, or hosts would not find the
// preset's values. The program name goes in as it stands, so it may hold only characters that a
// URI allows.
std::string presetUri(const Lv2Traits& traits) { return std::string("<") + traits.uri + "#" + kProgramName + ">"; }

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
        // The first notification follows the predicate, the later ones a comma; each names its
        // port by symbol, so the UI entry does not depend on port numbers.
        out += separator;
        out += std::string("[\n\t\tui:plugin <") + traits.uri + "> ;\n";
        out += "\t\tlv2:symbol " + quoted(info.symbol) + " ;\n";
        out += "\t\tui:protocol ui:floatProtocol\n\t]";
        separator = " , ";
    }
    out += " .\n";
    return out;
}

// Hosts read the manifest first, to learn what the bundle holds, and follow rdfs:seeAlso for the
// rest. The plug-in, UI and preset must therefore each be announced here with their type.
std::string manifestTurtle(const Lv2Traits& traits)
{
    std::string out = kManifestPrefixes;
    out += std::string("<") + traits.uri + ">\n\ta lv2:Plugin ;\n";
    out += std::string("\tlv2:binary <") + kLv2Binary + "> ;\n";
    out += std::string("\tui:ui <") + traits.uiUri + "> ;\n";
    out += std::string("\trdfs:seeAlso <") + kLv2Description + "> .\n\n";
    out += uiTurtle(traits);
    out += "\n" + presetUri(traits) + "\n\ta pset:Preset ;\n";
    out += std::string("\tlv2:appliesTo <") + traits.uri + "> ;\n";
    out += std::string("\trdfs:seeAlso <") + kLv2Presets + "> .\n";
    return out;
}

std::string descriptionTurtle(const Lv2Traits& traits, PluginVersion version)
{
    std::string out = kPrefixes;
    // The groups are complete subjects, each with its own full stop, so they must stand before the
    // plug-in's subject opens and not inside it.
    out += groups(traits);
    // A doap:Project too, which is what doap's terms describe.
    out += std::string("<") + traits.uri + ">\n\ta lv2:Plugin , lv2:DistortionPlugin , doap:Project ;\n";
    out += "\tdoap:name " + std::string(quoted(traits.variant.effectName)) + " ;\n";
    out += std::string("\tdoap:license <") + kLicence + "> ;\n";
    out += "\tdoap:maintainer [\n\t\tfoaf:name " + quoted(kVendor) + " ;\n";
    out += std::string("\t\tfoaf:homepage <") + kHomePage + ">\n\t] ;\n";
    // Hosts that find several bundles with the same URI compare these two numbers to choose the
    // newest.
    out += "\tlv2:minorVersion " + std::to_string(version.minor) + " ;\n";
    out += "\tlv2:microVersion " + std::to_string(version.micro) + " ;\n";
    // Tells hosts that run() can meet hard real-time limits, so an allocation or a lock added
    // there would make this statement false.
    out += "\tlv2:optionalFeature lv2:hardRTCapable ;\n";
    out += "\trdfs:comment " + quoted(kPluginComment) + " ;\n";
    out += "\tpg:mainInput " + groupUri(traits, true) + " ;\n";
    out += "\tpg:mainOutput " + groupUri(traits, false) + " ;\n";
    out += ports(traits);
    return out;
}

// The one program, at the parameter table's defaults, as the VST 2 build starts.
std::string presetsTurtle(const Lv2Traits& traits)
{
    std::string out = kPresetPrefixes;
    out += presetUri(traits) + "\n\ta pset:Preset ;\n";
    out += std::string("\tlv2:appliesTo <") + traits.uri + "> ;\n";
    out += std::string("\trdfs:label ") + quoted(kProgramName) + " ;\n";
    out += "\tlv2:port";
    const char* separator = " ";
    // The values are tied to ports by symbol, so a symbol must match the one controlPort() writes.
    // The enabled switch is not in the table and gets no value, so the preset says nothing about
    // bypass.
    for (const ParameterInfo& info : kParameters) {
        out += std::string(separator) + "[\n\t\tlv2:symbol " + quoted(info.symbol) + " ;\n";
        out += "\t\tpset:value " + decimal(info.defaultValue) + "\n\t]";
        separator = " , ";
    }
    return out + " .\n";
}
