// flickhost validate: our DLLs pass, the well-behaved test plug-in passes every
// check with its editor, and each broken variant fails the check made for it.
#include "HostRun.h"

#include <gtest/gtest.h>

namespace {

// Every line of a check says pass, FAIL or skip; the run ends with the totals.
void expectWellFormed(const HostRun& run)
{
    // Guards the indexing below. In a helper, ASSERT leaves only the helper, so the calling test
    // still goes on to its own checks.
    ASSERT_GE(run.lines.size(), 3u) << run.output;
    EXPECT_EQ(run.lines[0].rfind("flickhost validate ", 0), 0u);
    EXPECT_EQ(run.lines[1].rfind("seed ", 0), 0u);
    // Starts after the header and the seed and stops before the last line, which holds the totals
    // and follows another form.
    for (size_t i = 2; i + 1 < run.lines.size(); ++i) {
        const std::string word = run.lines[i].substr(0, 5);
        EXPECT_TRUE(word == "pass " || word == "FAIL " || word == "skip ") << run.lines[i];
    }
}

// Counts the lines that begin with word, each comparison adding 0 or 1. A totals line such as "13
// passed, 0 failed" begins with a number and is not counted.
int count(const HostRun& run, const char* word)
{
    int n = 0;
    for (const std::string& line : run.lines)
        n += line.rfind(word, 0) == 0;
    return n;
}

} // namespace

TEST(Validate, OurDllsPassEveryCheck)
{
    for (const char* dll : {"flickwise_stereo.dll", "flickwise_mono.dll"}) {
        const HostRun run = runFlickhost({"validate", distFile(dll), "--quick", "--seed", "11"});
        expectWellFormed(run);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_EQ(count(run, "FAIL"), 0) << run.output;
        // The total is compared with the pass lines actually printed, so this test needs no change
        // when a check is added.
        EXPECT_EQ(run.lastLine(), std::to_string(count(run, "pass ")) + " passed, 0 failed") << run.output;
        // Until the editor lands, its checks are skipped with one line that says why.
        EXPECT_TRUE(run.hasLine("pass  editor-resources")) << run.output;
    }
}

// The 7 editor checks skipped and the 13 passed add up to the 20 that the plug-in with an editor
// passes. A new check changes these counts here and in the tests below that state totals.
TEST(Validate, APluginWithoutAnEditorSkipsTheEditorChecksInOneLine)
{
    const HostRun run = runFlickhost({"validate", testPlugin("noeditor"), "--quick", "--seed", "15"});
    expectWellFormed(run);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(run.hasSqueezedLine(
        "skip editor checks the plug-in has no editor (effFlagsHasEditor is clear): 7 editor checks not run"))
        << run.output;
    EXPECT_EQ(run.lastLine(), "13 passed, 0 failed") << run.output;
}

TEST(Validate, AWellBehavedPluginWithAnEditorPassesAllTwentyChecks)
{
    const HostRun run = runFlickhost({"validate", testPlugin("good"), "--quick", "--seed", "12"});
    expectWellFormed(run);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.lastLine(), "20 passed, 0 failed") << run.output;
    EXPECT_TRUE(run.hasLine("pass  editor-resources")) << run.output;
}

// One expected failure: flaw names the test plug-in to load, check the only check to run, and
// message a part of the FAIL line it must print.
struct Flawed {
    const char* flaw;
    const char* check;
    const char* message;
};

// A flaw may have several rows, one for each check that has to catch it, but a pair of flaw and
// check may appear only once because it names the test. Messages stop before parts that vary, such
// as the address after "testplug_crash.dll+0x".
const Flawed kFlawed[] = {
    {"inconsistent", "load-cold", "load 2: 'uniqueID 0x"},
    {"inconsistent", "load-warm", "instance 2: 'uniqueID 0x"},
    {"crash", "opcodes-null", "crashed: access violation (0xC0000005) at testplug_crash.dll+0x"},
    {"overflow", "opcodes-buffer", "effGetEffectName (45), index 0: wrote a text of at least 45 bytes where 33"},
    {"overflow", "param-fuzz", "parameter 0 at 0: name wrote a text of at least 15 bytes where 9"},
    {"quantize", "param-fuzz", ", getParameter gave "},
    {"history", "param-roundtrip", "came back as"},
    {"nan", "process-96000", "is nan"},
    {"overrun", "process-44100", "past the end of a 4096-frame block"},
    {"sharedstate", "reset", "two fresh instances differ at output sample 0"},
    {"race", "param-thread", "while parameters changed: output"},
    {"threadlocal", "param-thread", "reads 0.500000 after the other thread last set 0."},
    {"threadlocal", "editor-automation", "reads 0.500000 after automation set 0."},
    {"alloc", "no-alloc", "the first, malloc, in processReplacing, call 1"},
    {"heapalloc", "no-alloc", "the first, HeapAlloc, in processReplacing, call 1"},
    {"noentry", "entry", "exports neither VSTPluginMain nor main"},
    {"badmagic", "entry", "returned a record with magic 0x58585858, not 'VstP'"},
    {"nullmain", "entry", "VSTPluginMain returned null"},
    {"editorwindow", "editor-open-cold", "1 window left in the host window after effEditClose (cold)"},
    {"editorwindow", "editor-open-warm", "1 window left in the host window after effEditClose"},
    {"editortwice", "editor-open-twice", "1 window(s) left after two effEditOpen and one effEditClose"},
    {"editorrace", "editor-open-processing", "crashed: access violation"},
    {"editorecho", "editor-automation", "answered host automation with 100 automate/beginEdit/endEdit calls"},
    {"editorlocale", "editor-locale", "opening the editor changed the C locale"},
    {"editorgdi", "editor-resources", "the plug-in's GDI objects 1 -> "},
};

// gtest finds this by argument lookup, so it must stay in the namespace of Flawed. Without it a
// failing row would be shown as raw bytes.
void PrintTo(const Flawed& c, std::ostream* out) { *out << c.flaw << " / " << c.check; }

class ValidateFlawed : public ::testing::TestWithParam<Flawed> {};

TEST_P(ValidateFlawed, FailsTheCheckMadeForIt)
{
    const Flawed& c = GetParam();
    // --check narrows the run to the one check, which is why the totals below must be exactly 0
    // passed and 1 failed.
    const HostRun run = runFlickhost({"validate", testPlugin(c.flaw), "--quick", "--seed", "13", "--check", c.check});
    expectWellFormed(run);
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    // The space after the name ends it, so a check whose longer name begins the same way cannot
    // match.
    const std::string line = run.lineStarting("FAIL  " + std::string(c.check) + " ");
    EXPECT_NE(line.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(run.lastLine(), "0 passed, 1 failed") << run.output;
}

// gtest allows no hyphen in a test name, so crash with opcodes-null becomes crash_opcodes_null.
INSTANTIATE_TEST_SUITE_P(Variants, ValidateFlawed, ::testing::ValuesIn(kFlawed), [](const auto& info) {
    std::string name = std::string(info.param.flaw) + "_" + info.param.check;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
});

TEST(Validate, AFlawFailsOnlyItsOwnCheckAndTheRunGoesOn)
{
    // The crash of one check's process is reported, and every other check still runs and passes.
    const HostRun run = runFlickhost({"validate", testPlugin("crash"), "--quick", "--seed", "14"});
    expectWellFormed(run);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(run.hasLine("FAIL  opcodes-null ")) << run.output;
    // Together these make the same 20 checks the good plug-in runs, so none was lost after the
    // crash.
    EXPECT_EQ(run.lastLine(), "19 passed, 1 failed") << run.output;
}

TEST(Validate, AHangingRequestTimesOutWithWhereItStopped)
{
    // The short timeout keeps the test quick, and the message repeats it as "after 3 s". It must
    // also name the request that was under way, so that the plug-in's author knows where to look.
    const HostRun run = runFlickhost(
        {"validate", testPlugin("hang"), "--quick", "--check", "opcodes-null", "--timeout", "3"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.lineStarting("FAIL  opcodes-null")
                  .find("timed out after 3 s during effGetNumMidiInputChannels (78), index 0, ptr null"),
              std::string::npos)
        << run.output;
}

TEST(Validate, APluginThatDoesNotLoadEndsTheRunAfterOneLine)
{
    const HostRun run = runFlickhost({"validate", testPlugin("noentry"), "--quick"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(run.hasLine("FAIL  entry ")) << run.output;
    // With entry failed, the other 19 of the 20 checks are reported in a single line and count as
    // neither passed nor failed.
    EXPECT_TRUE(run.hasSqueezedLine("skip other checks not run: the plug-in did not load (19 checks)")) << run.output;
    EXPECT_EQ(run.lastLine(), "0 passed, 1 failed");
}

// A request that cannot be understood ends with 2, which keeps it apart from a plug-in that fails
// a check and ends with 1.
TEST(Validate, RefusesUnknownChecksAndOptions)
{
    const HostRun unknownCheck = runFlickhost({"validate", testPlugin("good"), "--check", "sparkle"});
    EXPECT_EQ(unknownCheck.exitCode, 2u);
    // Only the start of the list is compared, so checks added further on do not break this.
    EXPECT_NE(unknownCheck.output.find("no check is called 'sparkle' (the checks: entry, load-cold,"),
              std::string::npos)
        << unknownCheck.output;
    const HostRun badSeed = runFlickhost({"validate", testPlugin("good"), "--seed", "-3"});
    EXPECT_EQ(badSeed.exitCode, 2u);
    EXPECT_NE(badSeed.output.find("--seed takes a whole number"), std::string::npos);
}
