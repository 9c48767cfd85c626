// A run of flickhost that fails at any step leaves no output: not when the
// log or the screenshot cannot be written after the render or the editor
// worked, not when the plug-in dies as it closes, and not when the request
// is refused. Each run prints what its folder holds afterwards.
#include "HostRun.h"
#include "TempDir.h"
#include "WavBytes.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

std::string listing(const TempDir& folder)
{
    std::string names;
    for (const std::string& name : folder.files())
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

std::vector<unsigned char> shortStereo()
{
    WavFormat format;
    return wavBytes(format, pcmSamples({100, -100, 2000, -2000, 30000, -30000}, 2));
}

struct FailedRun {
    const char* what;
    std::vector<std::string> args; // IN, OUT and SHOT stand for the folder's files
    bool crashes; // dies without a message, as a crash does
    unsigned long exitCode; // when it does not crash
    const char* message;
};

// A case per row, laid out by hand.
// clang-format off
const FailedRun kFailedRuns[] = {
    {"the log cannot be written", {"render", "stereo", "IN", "OUT", "--log", "DIR\\missing\\log.txt"}, false, 1,
     "cannot write"},
    {"the plug-in dies in effClose after the render", {"render", "closecrash", "IN", "OUT", "--log", "LOG"}, true, 0,
     ""},
    {"the screenshot cannot be written", {"editor", "stereo", "--screenshot", "DIR\\missing\\shot.png"}, false, 1,
     "cannot write"},
    {"the plug-in dies in effClose after the screenshot", {"editor", "closecrash", "--screenshot", "SHOT"}, true, 0,
     ""},
    {"a screenshot named .jpg", {"editor", "stereo", "--screenshot", "DIR\\shot.jpg"}, false, 2,
     "its name must end in .png; got '"},
    {"a click outside the editor", {"editor", "stereo", "--screenshot", "SHOT", "--click", "9999,9999"}, false, 2,
     "--click 9999,9999 lies outside the editor, whose points run from 0,0 to 416,402 (417 x 403)"},
    {"a click one past the right edge", {"editor", "stereo", "--screenshot", "SHOT", "--click", "417,10"}, false, 2,
     "--click 417,10 lies outside"},
    {"a drag that ends below the editor", {"editor", "stereo", "--screenshot", "SHOT", "--drag", "207,250:207,403"},
     false, 2, "--drag 207,250:207,403 lies outside"},
};
// clang-format on

} // namespace

TEST(Output, AFailedStepLeavesNothingOfTheRun)
{
    for (const FailedRun& c : kFailedRuns) {
        const TempDir folder;
        folder.write("in.wav", shortStereo());
        std::vector<std::string> args;
        for (const std::string& arg : c.args) {
            if (arg == "stereo")
                args.push_back(distFile("flickwise_stereo.dll"));
            else if (arg == "closecrash")
                args.push_back(testPlugin("closecrash"));
            else if (arg == "IN")
                args.push_back(folder.path("in.wav"));
            else if (arg == "OUT")
                args.push_back(folder.path("out.wav"));
            else if (arg == "LOG")
                args.push_back(folder.path("log.txt"));
            else if (arg == "SHOT")
                args.push_back(folder.path("shot.png"));
            else if (arg.rfind("DIR\\", 0) == 0)
                args.push_back(folder.path(arg.substr(4)));
            else
                args.push_back(arg);
        }
        const HostRun run = runFlickhost(args);
        std::printf("  %-50s exit 0x%lx, the folder holds: %s\n", c.what, run.exitCode, listing(folder).c_str());
        if (c.crashes) {
            EXPECT_NE(run.exitCode, 0u) << c.what << "\n" << run.output;
        } else {
            EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.output;
            EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << "\n" << run.output;
        }
        EXPECT_EQ(folder.files(), std::vector<std::string>{"in.wav"}) << c.what << "\n" << run.output;
    }
}

TEST(Output, EveryFloatFromZeroToOneIsAParameterValue)
{
    const TempDir folder;
    folder.write("in.wav", shortStereo());
    const std::string stereo = distFile("flickwise_stereo.dll");
    // At leap 0 and every value that small, one frame in every one flips.
    ASSERT_EQ(runFlickhost({"render", stereo, folder.path("in.wav"), folder.path("zero.wav"), "--param", "leap=0",
                            "--param", "polarize=1"})
                  .exitCode,
              0u);
    const std::vector<unsigned char> zero = folder.read("zero.wav");
    for (const char* tiny : {"1e-40", "1.4e-45", "0x1p-149", "1.17549421e-38", "-0", "1e-50"}) {
        const HostRun run = runFlickhost({"render", stereo, folder.path("in.wav"), folder.path("tiny.wav"), "--param",
                                          std::string("leap=") + tiny, "--param", "polarize=1"});
        EXPECT_EQ(run.exitCode, 0u) << tiny << "\n" << run.output;
        EXPECT_EQ(folder.read("tiny.wav"), zero) << tiny;
    }
    for (const char* value : {"1", "0.99999994", "1.17549435e-38"})
        EXPECT_EQ(runFlickhost({"render", stereo, folder.path("in.wav"), folder.path("v.wav"), "--param",
                                std::string("leap=") + value})
                      .exitCode,
                  0u)
            << value;
    for (const char* outside : {"1.0000001", "-1e-40", "1e39", "nan"}) {
        const HostRun run = runFlickhost({"render", stereo, folder.path("in.wav"), folder.path("no.wav"), "--param",
                                          std::string("leap=") + outside});
        EXPECT_EQ(run.exitCode, 2u) << outside << "\n" << run.output;
    }
}
