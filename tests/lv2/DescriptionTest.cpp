// The generated descriptions as a host reads them, through lilv: checked
// against literals, and the controls against the parameter table that the
// VST 2 build reads.
#include "Lv2Rig.h"
#include "effect/ParameterTable.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it stands outside the unnamed namespace.
// Without it a failing case would show its parameter as raw bytes instead of the bundle's name.
void PrintTo(const Lv2Variant& variant, std::ostream* os) { *os << variant.bundle; }

namespace {

constexpr const char* kLv2 = "http://lv2plug.in/ns/lv2core#";

std::string lv2(const char* term) { return std::string(kLv2) + term; }

// lilv's nodes, freed with their owner.
class Node {
public:
    // Takes ownership of a node that the caller would have to free. Nodes borrowed from a
    // collection or from the plug-in must not be wrapped, or they would be freed twice.
    explicit Node(LilvNode* n) : node(n) {}
    ~Node() { lilv_node_free(node); }
    // A copy would free the same node a second time.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    const LilvNode* get() const { return node; }
    bool empty() const { return node == nullptr; }
    // A missing node reads as "(none)", so an absent value shows up as a failed comparison and not
    // as a crash.
    std::string text() const { return node ? lilv_node_as_string(node) : "(none)"; }

private:
    LilvNode* node;
};

// Each test gets a lilv world of its own, loaded afresh for the variant in GetParam(), so data
// that one test loads into it cannot reach another.
class DescriptionTest : public ::testing::TestWithParam<Lv2Variant> {
protected:
    void SetUp() override
    {
        world = lilv_world_new();
        // Our bundles and the system's specifications, nothing from the user.
        const std::string path = std::string(FW_LV2_DIR) + ":/usr/lib/lv2";
        LilvNode* lv2Path = lilv_new_string(world, path.c_str());
        // Has to come before lilv_world_load_all, which searches the path for bundles; set later,
        // it would leave the default path in force for that search.
        lilv_world_set_option(world, LILV_OPTION_LV2_PATH, lv2Path);
        lilv_node_free(lv2Path);
        lilv_world_load_all(world);
        const Node uri(lilv_new_uri(world, GetParam().uri));
        // The plug-in belongs to the world and is not freed by itself.
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri.get());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // plugin without checking it; TearDown still runs and frees the world.
        ASSERT_NE(plugin, nullptr) << GetParam().uri << " not found in " << path;
    }
    // Runs after the test body has returned, so the Node objects local to it are gone before the
    // world that their nodes came from.
    void TearDown() override { lilv_world_free(world); }

    // The caller owns the result; the tests hand it straight to a Node.
    LilvNode* uri(const std::string& text) const { return lilv_new_uri(world, text.c_str()); }
    // The plug-in's one value of a predicate, loading its data first if need be.
    std::string value(const std::string& predicate) const
    {
        const Node p(uri(predicate));
        LilvNodes* values = lilv_plugin_get_value(plugin, p.get());
        // Only a single value counts: none at all and two or more both give "(none)", so a
        // statement made twice with different values fails too. The text is copied before the
        // collection that holds it is freed.
        const std::string text = values && lilv_nodes_size(values) == 1
                                     ? lilv_node_as_string(lilv_nodes_get_first(values))
                                     : "(none)";
        lilv_nodes_free(values);
        return text;
    }
    // Gives null for a symbol that the plug-in lacks. The port belongs to the plug-in and must not
    // be freed.
    const LilvPort* port(const char* symbol) const
    {
        const Node s(lilv_new_string(world, symbol));
        return lilv_plugin_get_port_by_symbol(plugin, s.get());
    }
    // The one value of a port's property, or "(none)".
    std::string portValue(const LilvPort* p, const std::string& property) const
    {
        const Node n(uri(property));
        LilvNodes* values = lilv_port_get_value(plugin, p, n.get());
        const std::string text = values && lilv_nodes_size(values) == 1
                                     ? lilv_node_as_string(lilv_nodes_get_first(values))
                                     : "(none)";
        lilv_nodes_free(values);
        return text;
    }
    // Takes the bare term, such as "toggled", and adds the LV2 core prefix itself.
    bool hasProperty(const LilvPort* p, const char* property) const
    {
        const Node n(uri(lv2(property)));
        return lilv_port_has_property(plugin, p, n.get());
    }
    // Takes ownership of the collection and frees it, so a caller can pass a lilv getter's result
    // directly. As a set, the answer does not depend on the order in which lilv lists the
    // features.
    std::set<std::string> features(LilvNodes* nodes) const
    {
        std::set<std::string> out;
        LILV_FOREACH(nodes, i, nodes)
        out.insert(lilv_node_as_uri(lilv_nodes_get(nodes, i)));
        lilv_nodes_free(nodes);
        return out;
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
};

TEST_P(DescriptionTest, NamesTheVendorLicenceVersionAndFeatures)
{
    const bool stereo = GetParam().channels == 2;
    EXPECT_TRUE(lilv_plugin_verify(plugin));
    EXPECT_EQ(Node(lilv_plugin_get_name(plugin)).text(), stereo ? "Flickwise (stereo)" : "Flickwise (mono)");
    EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin))),
                 lv2("DistortionPlugin").c_str());
    EXPECT_EQ(Node(lilv_plugin_get_author_name(plugin)).text(), "Grimbolt");
    EXPECT_EQ(Node(lilv_plugin_get_author_homepage(plugin)).text(), "http://www.grimbolt.example/");
    EXPECT_EQ(value("http://usefulinc.com/ns/doap#license"), "http://opensource.org/licenses/MIT");
    const Node project(uri("http://usefulinc.com/ns/doap#Project")),
        type(uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type"));
    EXPECT_TRUE(lilv_world_ask(world, lilv_plugin_get_uri(plugin), type.get(), project.get()))
        << "doap's terms describe a doap:Project";
    EXPECT_EQ(value(lv2("minorVersion")), "0");
    EXPECT_EQ(value(lv2("microVersion")), "1");
    EXPECT_EQ(features(lilv_plugin_get_required_features(plugin)), std::set<std::string>{});
    EXPECT_EQ(features(lilv_plugin_get_optional_features(plugin)), std::set<std::string>{lv2("hardRTCapable")});
    const std::string library = lilv_node_as_uri(lilv_plugin_get_library_uri(plugin));
    // Compared as text, so FW_LV2_DIR has to be an absolute path, spelt as it appears in lilv's
    // file URI.
    EXPECT_EQ(library, std::string("file://") + FW_LV2_DIR + "/" + GetParam().bundle + "/flickwise.so");
}

// Hosts connect ports by index, so the position of each row below is part of what is checked. The
// shared "enabled" port comes last, at index 7 in stereo and 5 in mono.
TEST_P(DescriptionTest, PortsInTheirFixedOrder)
{
    struct Expected {
        const char* symbol;
        const char* name;
        const char* type;
        bool input;
    };
    const Expected stereo[] = {
        {"leap", "leap", "ControlPort", true},       {"polarize", "polarize", "ControlPort", true},
        {"implode", "implode", "ControlPort", true}, {"in_1", "Left In", "AudioPort", true},
        {"in_2", "Right In", "AudioPort", true},     {"out_1", "Left Out", "AudioPort", false},
        {"out_2", "Right Out", "AudioPort", false},  {"enabled", "Enabled", "ControlPort", true}};
    const Expected mono[] = {
        stereo[0], stereo[1], stereo[2], {"in_1", "In", "AudioPort", true}, {"out_1", "Out", "AudioPort", false},
        stereo[7]};
    const bool isStereo = GetParam().channels == 2;
    const Expected* expected = isStereo ? stereo : mono;
    // Has to agree with the length of the array chosen above, since the loop reads that many rows
    // through a bare pointer.
    const uint32_t count = isStereo ? 8 : 6;
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), count);
    const Node input(uri(lv2("InputPort"))), output(uri(lv2("OutputPort")));
    for (uint32_t i = 0; i < count; ++i) {
        const Expected& e = expected[i];
        const LilvPort* p = lilv_plugin_get_port_by_index(plugin, i);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, p)), e.symbol) << i;
        EXPECT_EQ(Node(lilv_port_get_name(plugin, p)).text(), e.name) << i;
        const Node type(uri(lv2(e.type)));
        EXPECT_TRUE(lilv_port_is_a(plugin, p, type.get())) << i;
        EXPECT_TRUE(lilv_port_is_a(plugin, p, e.input ? input.get() : output.get())) << i;
        // The opposite direction is ruled out as well, so a port declared both input and output
        // fails.
        EXPECT_FALSE(lilv_port_is_a(plugin, p, e.input ? output.get() : input.get())) << i;
    }
}

struct Range {
    // Stays at -1 when a range is incomplete, which cannot pass for the 0 to 1 range that
    // ControlRangesAndTheSwitches expects.
    float defaultValue = -1, minimum = -1, maximum = -1;
};

Range rangeOf(const LilvPlugin* plugin, const LilvPort* port)
{
    // lilv fills these with new nodes that the caller must free; one that the port does not
    // declare stays null, which lilv_node_free accepts.
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin, port, &def, &min, &max);
    Range r;
    // All three or nothing: a port with a minimum and maximum but no default still yields -1 for
    // each.
    if (def && min && max)
        r = Range{lilv_node_as_float(def), lilv_node_as_float(min), lilv_node_as_float(max)};
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
    return r;
}

TEST_P(DescriptionTest, ControlRangesAndTheSwitches)
{
    struct Expected {
        const char* symbol;
        float defaultValue;
        bool toggled;
        // Empty for a port that should have no designation; otherwise a bare LV2 core term.
        const char* designation;
    };
    for (const Expected& e : {Expected{"leap", 0.0f, false, ""},
                              {"polarize", 0.5f, false, ""},
                              {"implode", 0.0f, true, ""},
                              {"enabled", 1.0f, true, "enabled"}}) {
        const LilvPort* p = port(e.symbol);
        ASSERT_NE(p, nullptr) << e.symbol;
        const Range r = rangeOf(plugin, p);
        EXPECT_EQ(r.defaultValue, e.defaultValue) << e.symbol;
        EXPECT_EQ(r.minimum, 0.0f) << e.symbol;
        EXPECT_EQ(r.maximum, 1.0f) << e.symbol;
        EXPECT_EQ(hasProperty(p, "toggled"), e.toggled) << e.symbol;
        // Tied to the designation, so only "enabled" must be an integer port. "implode" is toggled
        // without being one.
        EXPECT_EQ(hasProperty(p, "integer"), *e.designation != 0) << e.symbol;
        EXPECT_FALSE(hasProperty(p, "enumeration")) << e.symbol;
        EXPECT_EQ(portValue(p, lv2("designation")), *e.designation ? lv2(e.designation) : "(none)") << e.symbol;
    }
}

// Each side's audio ports are one group, left and right (or the one channel)
// designated, the plug-in's main input and output.
TEST_P(DescriptionTest, AudioPortsFormTheMainGroups)
{
    const std::string pg = "http://lv2plug.in/ns/ext/port-groups#";
    const std::string base = GetParam().uri;
    const bool stereo = GetParam().channels == 2;
    EXPECT_EQ(value(pg + "mainInput"), base + "#in");
    EXPECT_EQ(value(pg + "mainOutput"), base + "#out");
    struct Expected {
        const char* symbol;
        const char* group;
        const char* designation;
    };
    const Expected stereoPorts[] = {{"in_1", "#in", "left"},
                                    {"in_2", "#in", "right"},
                                    {"out_1", "#out", "left"},
                                    {"out_2", "#out", "right"}};
    const Expected monoPorts[] = {{"in_1", "#in", "center"}, {"out_1", "#out", "center"}};
    // The two arrays differ in length and so in type; copying either into a vector gives the
    // conditional one type. The loop keeps that temporary alive until it ends.
    for (const Expected& e : stereo ? std::vector<Expected>(std::begin(stereoPorts), std::end(stereoPorts))
                                    : std::vector<Expected>(std::begin(monoPorts), std::end(monoPorts))) {
        const LilvPort* p = port(e.symbol);
        ASSERT_NE(p, nullptr) << e.symbol;
        EXPECT_EQ(portValue(p, pg + "group"), base + e.group) << e.symbol;
        EXPECT_EQ(portValue(p, lv2("designation")), pg + e.designation) << e.symbol;
    }
    const char* kind = stereo ? "StereoGroup" : "MonoGroup";
    for (const char* group : {"#in", "#out"}) {
        const Node subject(uri(base + group)), type(uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type")),
            kindNode(uri(pg + kind)), symbolProperty(uri(lv2("symbol")));
        // Asks whether the group itself is typed, since a port may name a group URI that nothing
        // describes.
        EXPECT_TRUE(lilv_world_ask(world, subject.get(), type.get(), kindNode.get())) << group;
        const Node symbol(lilv_world_get(world, subject.get(), symbolProperty.get(), nullptr));
        // Adding 1 steps over the '#', so "#in" must have the symbol "in".
        EXPECT_EQ(symbol.text(), group + 1);
    }
}

// The one program, at the defaults, as a preset under its VST 2 name.
TEST_P(DescriptionTest, ThePresetIsTheProgramAtTheDefaults)
{
    const std::string presetUri = std::string(GetParam().uri) + "#vevuzu";
    const Node presetClass(uri("http://lv2plug.in/ns/ext/presets#Preset"));
    LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass.get());
    // Fatal, because the next line takes the first preset without looking whether there is one.
    ASSERT_EQ(lilv_nodes_size(presets), 1u);
    const std::string found = lilv_node_as_uri(lilv_nodes_get(presets, lilv_nodes_begin(presets)));
    lilv_nodes_free(presets);
    EXPECT_EQ(found, presetUri);
    const Node preset(uri(presetUri));
    // Finding the preset does not load the data that describes it; this reads that data into the
    // world before the label and the state are asked for.
    lilv_world_load_resource(world, preset.get());
    const Node label(uri("http://www.w3.org/2000/01/rdf-schema#label"));
    EXPECT_EQ(Node(lilv_world_get(world, preset.get(), label.get(), nullptr)).text(), "vevuzu");
    // lilv maps the preset's own URIs, even when it has only port values.
    std::vector<std::string> uris;
    // Numbers each URI by its place in the vector plus one, since URID 0 means failure in LV2. The
    // first text gets 1, the second 2, and the first one asked for again gets 1 once more. The
    // lambda becomes a plain C function pointer and can capture nothing, so the vector travels
    // through the handle.
    LV2_URID_Map map{&uris, [](LV2_URID_Map_Handle handle, const char* text) -> LV2_URID {
                         auto& known = *static_cast<std::vector<std::string>*>(handle);
                         const auto at = std::find(known.begin(), known.end(), text);
                         if (at != known.end())
                             return static_cast<LV2_URID>(at - known.begin() + 1);
                         known.emplace_back(text);
                         return static_cast<LV2_URID>(known.size());
                     }};
    LilvState* state = lilv_state_new_from_world(world, &map, preset.get());
    ASSERT_NE(state, nullptr);
    // The preset must hold port values alone, with no state properties beside them.
    EXPECT_EQ(lilv_state_get_num_properties(state), 0u);
    std::map<std::string, float> values;
    lilv_state_emit_port_values(
        state,
        [](const char* symbol, void* user, const void* value, uint32_t size, uint32_t) {
            // A value of another size is left out rather than misread as a float, and its absence
            // then fails the comparison below.
            if (size == sizeof(float))
                (*static_cast<std::map<std::string, float>*>(user))[symbol] = *static_cast<const float*>(value);
        },
        &values);
    lilv_state_free(state);
    // The maps must match exactly, so a value for "enabled" would fail: loading the preset leaves
    // the on/off switch as it is.
    EXPECT_EQ(values, (std::map<std::string, float>{{"leap", 0.0f}, {"polarize", 0.5f}, {"implode", 0.0f}}));
}

// The VST 2 names without their padding.
std::string unpadded(const char* name)
{
    std::string text = name;
    // Strips spaces only, and only at the two ends, so "  in out " becomes "in out". A name of
    // nothing but spaces ends up empty, and the second loop then stops at once.
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

TEST_P(DescriptionTest, ControlsFollowTheParameterTable)
{
    for (const ParameterInfo& info : kParameters) {
        const LilvPort* p = port(info.symbol);
        ASSERT_NE(p, nullptr) << info.symbol;
        // The table's index serves as the LV2 port index too, so the table's parameters and these
        // control ports share one numbering.
        EXPECT_EQ(lilv_port_get_index(plugin, p), static_cast<uint32_t>(info.index)) << info.symbol;
        EXPECT_EQ(Node(lilv_port_get_name(plugin, p)).text(), unpadded(info.name)) << info.symbol;
        const Range r = rangeOf(plugin, p);
        EXPECT_EQ(r.defaultValue, info.defaultValue) << info.symbol;
        EXPECT_EQ(r.minimum, info.minimum) << info.symbol;
        EXPECT_EQ(r.maximum, info.maximum) << info.symbol;
        EXPECT_EQ(hasProperty(p, "toggled"), info.toggle) << info.symbol;
    }
}

TEST_P(DescriptionTest, ScalePointsSayWhatValuesMean)
{
    using Labels = std::map<float, std::string>;
    // Float keys are compared exactly, which works because 0, 0.25, 0.5, 0.75 and 1 have exact
    // binary forms. The polarize labels follow gain = 1 - 2 * value: 0.25 gives +0.5, and 0.75
    // gives -0.5.
    const std::map<std::string, Labels> expected{
        // Few and short, so that generic panels can print them side by side.
        {"leap", {{0.0f, "1 sample"}, {0.5f, "29 samples"}, {1.0f, "81 samples"}}},
        {"polarize",
         {{0.0f, "gain +1"}, {0.25f, "gain +0.5"}, {0.5f, "silent"}, {0.75f, "gain -0.5"}, {1.0f, "gain -1"}}},
        {"implode", {{0.0f, "no"}, {1.0f, "yes"}}},
    };
    for (const auto& [symbol, labels] : expected) {
        LilvScalePoints* points = lilv_port_get_scale_points(plugin, port(symbol.c_str()));
        Labels got;
        LILV_FOREACH(scale_points, i, points)
        {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            // The label is copied into the map, so it outlives the scale points freed after the
            // loop.
            got[lilv_node_as_float(lilv_scale_point_get_value(point))] = lilv_node_as_string(
                lilv_scale_point_get_label(point));
        }
        lilv_scale_points_free(points);
        // Compares whole maps, so an extra scale point fails just as a missing one does.
        EXPECT_EQ(got, labels) << symbol;
    }
}

constexpr const char* kUi = "http://lv2plug.in/ns/extensions/ui#";

std::string ui(const char* term) { return std::string(kUi) + term; }

TEST_P(DescriptionTest, TheEditorIsAnX11UiThatHearsEveryControl)
{
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    // Borrowed from uis, which therefore has to stay until the end of the test.
    const LilvUI* editor = lilv_uis_get(uis, lilv_uis_begin(uis));
    const std::string uiUri = lilv_node_as_uri(lilv_ui_get_uri(editor));
    EXPECT_EQ(uiUri, std::string(GetParam().uri) + "#ui");
    const Node x11(uri(ui("X11UI")));
    EXPECT_TRUE(lilv_ui_is_a(editor, x11.get()));
    EXPECT_EQ(std::string(lilv_node_as_uri(lilv_ui_get_binary_uri(editor))),
              std::string("file://") + FW_LV2_DIR + "/" + GetParam().bundle + "/flickwise_ui.so");

    const Node subject(uri(uiUri));
    // Collects every object stated for the UI under one predicate; the null passed to lilv is the
    // wildcard. A predicate that is never used gives an empty set.
    const auto objects = [&](const std::string& predicate) {
        const Node p(uri(predicate));
        LilvNodes* found = lilv_world_find_nodes(world, subject.get(), p.get(), nullptr);
        std::set<std::string> out;
        LILV_FOREACH(nodes, i, found)
        out.insert(lilv_node_as_string(lilv_nodes_get(found, i)));
        lilv_nodes_free(found);
        return out;
    };
    // The UI draws only when idled: a host without the idle interface cannot run it.
    EXPECT_EQ(objects(lv2("requiredFeature")), (std::set<std::string>{ui("parent"), ui("idleInterface")}));
    EXPECT_EQ(objects(lv2("optionalFeature")), (std::set<std::string>{ui("resize"), ui("touch")}));
    // The idle interface appears on both sides: the host must support it, and the UI offers it as
    // extension data for the host to call.
    EXPECT_EQ(objects(lv2("extensionData")), std::set<std::string>{ui("idleInterface")});

    // Each notification: which plug-in, which control, in floats.
    const Node notification(uri(ui("portNotification"))), plug(uri(ui("plugin"))), symbol(uri(lv2("symbol"))),
        protocol(uri(ui("protocol")));
    LilvNodes* notes = lilv_world_find_nodes(world, subject.get(), notification.get(), nullptr);
    std::set<std::string> heard;
    LILV_FOREACH(nodes, i, notes)
    {
        // Each notification is a node of its own, used below as the subject when asking for its
        // plug-in, symbol and protocol. It is borrowed from notes, so notes is freed only after
        // the loop.
        const LilvNode* note = lilv_nodes_get(notes, i);
        const Node of(lilv_world_get(world, note, plug.get(), nullptr));
        const Node control(lilv_world_get(world, note, symbol.get(), nullptr));
        const Node how(lilv_world_get(world, note, protocol.get(), nullptr));
        EXPECT_EQ(of.text(), GetParam().uri) << control.text();
        EXPECT_EQ(how.text(), ui("floatProtocol")) << control.text();
        heard.insert(control.text());
    }
    lilv_nodes_free(notes);
    // The three sound controls and nothing else: "enabled" is not among the ports whose changes
    // are announced to the UI.
    EXPECT_EQ(heard, (std::set<std::string>{"leap", "polarize", "implode"}));
    lilv_uis_free(uis);
}

// Every test runs once for each bundle whatever FLICKWISE_MONO says, so both must be present in
// FW_LV2_DIR. The lambda supplies the last part of the test name, which has to differ between the
// cases.
INSTANTIATE_TEST_SUITE_P(Bundles, DescriptionTest, ::testing::Values(kStereoVariant, kMonoVariant),
                         [](const auto& info) { return info.param.channels == 2 ? "stereo" : "mono"; });

} // namespace
