// flickhost info on our two DLLs: every field a host reads, as the DLL gives it.
#include "HostRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One DLL and what info must print for it; each entry of kBuilds becomes one run of the
// parameterised test.
struct Build {
    const char* name;
    bool stereo;
    const char* dll;
    // Each entry must equal a whole squeezed line. Order and additional lines are not checked, and
    // an indented line keeps one leading space.
    std::vector<const char*> lines; // expected lines, spaces squeezed
    // Must be complete: a capability that info prints but this list lacks is expected to answer
    // -1.
    std::vector<const char*> canDoYes;
};

// The mono entry lists fewer lines, so a line such as "numPrograms 1" is checked on the stereo DLL
// only.
const Build kBuilds[] = {
    {"stereo",
     true,
     "flickwise_stereo.dll",
     {"magic 0x56737450 \"VstP\"",
      "uniqueID 0x466C6953 \"FliS\"",
      "version 1",
      "numPrograms 1",
      "numParams 3",
      "numInputs 2",
      "numOutputs 2",
      "initialDelay 0",
      "ioRatio 1",
      "processReplacing yes",
      "processDoubleReplacing no",
      "effect name \"Flickwise (stereo)\"",
      "vendor \"Grimbolt\"",
      "product \"Super Grimbolt bipolar VST plugin pack\"",
      "vendor version 1010",
      "VST version 2200",
      "category 0 (unknown)",
      "program 0 \"vevuzu\"",
      "parameters 3",
      " 0 name \"  leap  \" value 0 text \"1\" label \"sample \"",
      " 1 name \"polarize\" value 0.5 text \"0.500\" label \"amount\"",
      " 2 name \"implode\" value 0 text \"no\" label \"      \"",
      "inputs 2",
      " 0 \"Flickwise input 1\" short \"in 1\" flags 3 active stereo",
      " 1 \"Flickwise input 2\" short \"in 2\" flags 3 active stereo",
      "outputs 2",
      " 1 \"Flickwise output 2\" short \"out 2\" flags 3 active stereo"},
     {"plugAsChannelInsert", "plugAsSend", "mixDryWet", "1in1out", "1in2out", "2in2out"}},
    {"mono",
     false,
     "flickwise_mono.dll",
     {"uniqueID 0x466C6963 \"Flic\"", "numInputs 1", "numOutputs 1", "effect name \"Flickwise (mono)\"", "inputs 1",
      " 0 \"Flickwise input 1\" short \"in 1\" flags 1 active", "outputs 1",
      " 0 \"Flickwise output 1\" short \"out 1\" flags 1 active"},
     {"plugAsChannelInsert", "plugAsSend", "mixDryWet", "1in1out"}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Build's namespace;
// failures then show the DLL name instead of raw bytes.
void PrintTo(const Build& build, std::ostream* out) { *out << build.dll; }

// The std::string operand makes == compare characters rather than pointers, and whole names:
// "1in1" would not match "1in1out".
bool contains(const std::vector<const char*>& list, const std::string& item)
{
    for (const char* entry : list)
        if (item == entry)
            return true;
    return false;
}

} // namespace

class Info : public ::testing::TestWithParam<Build> {};

TEST_P(Info, PrintsTheRecordTextsPinsAndCapabilities)
{
    const Build& build = GetParam();
    const HostRun run = runFlickhost({"info", distFile(build.dll)});
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    // Squeezed copies in the order of run.lines, used both for the whole-line lookups and for
    // walking the canDo section.
    std::vector<std::string> lines;
    for (const std::string& line : run.lines)
        lines.push_back(squeezed(line));
    for (const char* expected : build.lines)
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n" << run.output;

    // The 64-bit DLLs also export the 2.4 name, which hosts look up first.
    EXPECT_TRUE(run.hasSqueezedLine(sizeof(void*) == 8 ? "entry point VSTPluginMain" : "entry point main"))
        << run.output;

    // The flags follow the build, with the editor bit exactly when an editor is reported.
    const bool stereo = build.stereo;
    // A missing editor line comes back as "", which has no "none" in it and so counts as an
    // editor; the size check below then fails instead of being skipped.
    const bool editor = run.lineStarting("editor").find("none") == std::string::npos;
    // The number is the sum of the named bits: 0x200 NoSoundInStop, 0x10 CanReplacing, 0x8 CanMono
    // and 0x1 HasEditor. Stereo with an editor gives 0x219, which is 537; mono without one gives
    // 0x210, which is 528.
    const std::string flags = std::string(stereo ? (editor ? "537 (0x219)" : "536 (0x218)")
                                                 : (editor ? "529 (0x211)" : "528 (0x210)")) +
                              (editor ? " HasEditor" : "") + (stereo ? " CanMono" : "") + " CanReplacing NoSoundInStop";
    EXPECT_EQ(squeezed(run.lineStarting("flags")), "flags " + flags);
    if (editor) {
        EXPECT_EQ(squeezed(run.lineStarting("editor")), "editor 417 x 403");
    }

    // Every capability the build claims answers 1, every other common one -1.
    const size_t canDo = std::find(lines.begin(), lines.end(), "canDo") - lines.begin();
    ASSERT_LT(canDo, lines.size());
    int yes = 0;
    for (size_t i = canDo + 1; i < lines.size(); ++i) {
        // Drops the single space that squeezing leaves of the indent. The name then runs up to the
        // next space, and the expected line is rebuilt from it: for mono, "1in2out" is not
        // claimed, so the line must be "1in2out -1 (no)".
        const std::string line = lines[i].substr(1);
        const std::string capability = line.substr(0, line.find(' '));
        const bool claimed = contains(build.canDoYes, capability);
        EXPECT_EQ(line, capability + (claimed ? " 1 (yes)" : " -1 (no)"));
        yes += claimed;
    }
    // The loop checks only capabilities that were printed. This count, 6 for stereo and 4 for
    // mono, also catches a claimed one that info left out.
    EXPECT_EQ(yes, static_cast<int>(build.canDoYes.size()));
}

// The names become test name suffixes, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Builds, Info, ::testing::ValuesIn(kBuilds), [](const auto& info) { return info.param.name; });

TEST(Info, RefusesWhatIsNotAPluginInOneLine)
{
    const TempDir folder;
    // Nine bytes of plain text under a .dll name: the file exists, so the refusal must come from
    // its content.
    folder.write("text.dll", {'n', 'o', 't', ' ', 'a', ' ', 'D', 'L', 'L'});
    const struct {
        std::string path;
        // Searched for as a part of the output, so the badmagic text can end right after the magic
        // value.
        const char* message;
    } cases[] = {
        {distFile("no-such.dll"), "no such file"},
        {testPlugin("noentry"), "is not a VST 2 plug-in: it exports neither VSTPluginMain nor main"},
        {testPlugin("badmagic"), "not a VST 2 plug-in (VSTPluginMain returned a record with magic 0x58585858"},
        {testPlugin("nullmain"), "the plug-in created no instance (VSTPluginMain returned null)"},
        {folder.path("text.dll"), "text.dll is not a Windows DLL, so it is not a VST 2 plug-in"},
    };
    for (const auto& c : cases) {
        const HostRun run = runFlickhost({"info", c.path});
        // Exactly 1, not just nonzero: a run that timed out or did not start reports 0xDEAD and
        // must not pass as a refusal.
        EXPECT_EQ(run.exitCode, 1u) << c.path;
        // An assertion, because lines[0] is read next and would not exist if nothing had been
        // printed.
        ASSERT_EQ(run.lines.size(), 1u) << run.output;
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        EXPECT_EQ(run.lines[0].rfind("flickhost: error: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}
