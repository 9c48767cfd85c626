// flickhost editor, run as a user runs it: the PNG it writes is the editor as
// the DLL draws it, and it prints the host callbacks the clicks caused.
#include "EditorScreen.h"
#include "PluginEditor.h"
#include "tools/flickhost/validate/ChildProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

art::Picture readPng(const std::string& path)
{
    art::Picture png;
    int channels = 0;
    // Asks for three channels whatever the file holds; channels receives the file's own count and
    // is not used. If loading fails, the picture is returned without pixels and the caller's size
    // check has to notice.
    unsigned char* data = stbi_load(path.c_str(), &png.width, &png.height, &channels, 3);
    if (!data)
        return png;
    // Three bytes per pixel, row by row from the top: pixel 1 takes bytes 3, 4 and 5.
    for (int i = 0; i < png.width * png.height; ++i)
        png.pixels.push_back(Colour{data[3 * i], data[3 * i + 1], data[3 * i + 2], 0});
    stbi_image_free(data);
    return png;
}

std::string tempPng(const char* name)
{
    char dir[MAX_PATH] = {0};
    GetTempPathA(MAX_PATH, dir);
    // GetTempPathA ends its result with a backslash, so none is added. The process id keeps test
    // programs running at the same time apart.
    const std::string path = std::string(dir) + "fw-" + std::to_string(GetCurrentProcessId()) + "-" + name;
    // Removes a leftover, so that a picture found afterwards was written by this run.
    DeleteFileA(path.c_str());
    return path;
}

ChildProcess::Result flickhost(std::vector<std::string> args)
{
    // args is a copy, so putting the program in front leaves the caller's list as it was.
    args.insert(args.begin(), pluginPath("flickhost.exe"));
    return ChildProcess::run(args, 60000);
}

// Every pixel, the display texts included.
std::string differenceFromEditor(const art::Picture& png, const art::Picture& expected)
{
    // The size comes first, so the loops read only coordinates that exist in a full editor
    // picture.
    if (png.width != 417 || png.height != 403)
        return "size " + std::to_string(png.width) + "x" + std::to_string(png.height);
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) {
            const Colour got = png.at(x, y), want = expected.at(x, y);
            // Colours only: readPng fills the fourth field with 0, which says nothing about the
            // picture.
            if (got.red != want.red || got.green != want.green || got.blue != want.blue)
                return "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + PixelReader::describe(got) +
                       ", expected " + PixelReader::describe(want);
        }
    return "";
}

TEST(FlickhostEditor, ScreenshotShowsTheParametersAndTheClicksReachTheHost)
{
    // Mapped as data, the DLL's code does not run in this process; only its bitmaps are read. The
    // child process loads the plugin for itself.
    HMODULE dll = LoadLibraryExA(pluginPath("flickwise_stereo.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(dll, nullptr);
    const EditorPictures pictures(dll);
    FreeLibrary(dll);

    const std::string shot = tempPng("editor.png");
    // One parameter is set by name and one by index. The click at row 110 gives leap 1 - 37 / 185
    // = 0.8.
    const ChildProcess::Result run = flickhost({"editor", pluginPath("flickwise_stereo.dll"), "--screenshot", shot,
                                                "--param", "polarize=0.25", "--param", "2=1", "--click", "89,110"});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // 0.8 as a float, printed with nine significant digits. Searching for the three lines as one
    // string also requires that nothing is printed between them.
    EXPECT_NE(run.output.find("beginEdit 0\nautomate 0 0.800000012\nendEdit 0\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("screenshot " + shot + " 417x403"), std::string::npos) << run.output;
    const art::Picture png = readPng(shot);
    // Leap comes from the click, the other two from --param. An implode value of exactly 1 already
    // counts as on.
    EXPECT_EQ(differenceFromEditor(png, expectedEditor(pictures, EditorState{0.8f, 0.25f, 1.0f},
                                                       DisplayTexts{"58 samples", "250 %"})),
              "");
    DeleteFileA(shot.c_str());
}

TEST(FlickhostEditor, ADragAndAControlClickArePlayedInTheOrderGiven)
{
    const std::string shot = tempPng("drag.png");
    const ChildProcess::Result run = flickhost({"editor", pluginPath("flickwise_mono.dll"), "--screenshot", shot,
                                                "--drag", "207,250:207,120", "--click", "207,200,ctrl", "--click",
                                                "325,160"});
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // find gives the offset of the first match, so comparing offsets compares the order in which
    // the lines were printed.
    const size_t drag = run.output.find("beginEdit 1\n");
    // The drag cannot print this line itself: 0.5 lies at row 165.5, and rows 165 and 166 give
    // about 0.503 and 0.497. A plain click at row 200 would give about 0.314.
    const size_t reset = run.output.find("automate 1 0.5\n");
    const size_t implode = run.output.find("automate 2 1.00010002\n");
    // Each step must be there: a lost click would leave npos, which compares as last.
    ASSERT_NE(drag, std::string::npos) << run.output;
    ASSERT_NE(reset, std::string::npos) << run.output;
    ASSERT_NE(implode, std::string::npos) << run.output;
    EXPECT_LT(drag, reset) << run.output;
    EXPECT_LT(reset, implode) << run.output;
    // Shows that a screenshot was written and can be read; its pixels are not compared here.
    EXPECT_EQ(readPng(shot).width, 417);
    DeleteFileA(shot.c_str());
}

TEST(FlickhostEditor, BadArgumentsAreUsageErrors)
{
    // In turn: no --screenshot, a click with one number, an unknown modifier, a drag without an
    // end point, a value above 1, and an unknown parameter name.
    const std::vector<std::vector<std::string>> cases = {
        {"editor", pluginPath("flickwise_stereo.dll")},
        {"editor", pluginPath("flickwise_stereo.dll"), "--screenshot", "x.png", "--click", "12"},
        {"editor", pluginPath("flickwise_stereo.dll"), "--screenshot", "x.png", "--click", "1,2,alt"},
        {"editor", pluginPath("flickwise_stereo.dll"), "--screenshot", "x.png", "--drag", "1,2"},
        {"editor", pluginPath("flickwise_stereo.dll"), "--screenshot", "x.png", "--param", "0=2"},
        {"editor", pluginPath("flickwise_stereo.dll"), "--screenshot", "x.png", "--param", "volume=0.5"},
    };
    for (const auto& args : cases) {
        const ChildProcess::Result run = flickhost(args);
        EXPECT_EQ(run.exitCode, 2u) << run.output;
        // The usage text is required as well, so an exit code of 2 for some other reason does not
        // pass.
        EXPECT_NE(run.output.find("usage: flickhost editor"), std::string::npos) << run.output;
    }
}

} // namespace
