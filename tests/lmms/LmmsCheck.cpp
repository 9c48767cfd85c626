// The native half of scripts/test-lmms.sh:
//   lmms_check signal OUT.wav
//       writes the test input.
//   lmms_check render stereo|mono DRY.wav WET.wav [leap=V] [polarize=V] [implode=V]
//       checks a render of the effect against the reference model run on the
//       dry render; V is the text the project gives LMMS.
//   lmms_check editor SHOT.xwd BACKGROUND.bmp|ART_DIR|probe
//       checks a screenshot of the plug-in window against the editor's picture:
//       the given background, the one 417x403 bitmap in ART_DIR, or the probe's.
// Exit status 0 when the check passes, 1 when it fails, 2 on bad usage.
#include "EditorShot.h"
#include "RenderCheck.h"
#include "TestSignal.h"

#include <cstdio>
#include <filesystem>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace lmms_test;

constexpr int kEditorWidth = 417;
constexpr int kEditorHeight = 403;

int usage()
{
    std::fprintf(stderr, "usage: lmms_check signal OUT.wav\n"
                         "       lmms_check render stereo|mono DRY.wav WET.wav [leap=V] [polarize=V] [implode=V]\n"
                         "       lmms_check editor SHOT.xwd BACKGROUND.bmp|ART_DIR|probe\n");
    return 2;
}

int finish(const Verdict& v)
{
    std::fputs(v.report.c_str(), stdout);
    return v.passed ? 0 : 1;
}

int fail(const std::string& error)
{
    std::fprintf(stderr, "lmms_check: %s\n", error.c_str());
    return 1;
}

bool readSetting(const char* arg, EffectSettings& s)
{
    const char* eq = std::strchr(arg, '=');
    if (!eq || !eq[1])
        return false;
    char* end = nullptr;
    std::strtod(eq + 1, &end);
    if (*end)
        return false;
    const std::string name(arg, eq);
    std::optional<float>* slot = nullptr;
    if (name == "leap")
        slot = &s.leap;
    else if (name == "polarize")
        slot = &s.polarize;
    else if (name == "implode")
        slot = &s.implode;
    if (!slot)
        return false;
    *slot = parseProjectValue(eq + 1);
    return true;
}

int signal(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    const std::string error = makeTestSignal().save(argv[2]);
    return error.empty() ? 0 : fail(error);
}

int render(int argc, char** argv)
{
    if (argc < 5)
        return usage();
    EffectSettings settings;
    const std::string variant = argv[2];
    if (variant != "stereo" && variant != "mono")
        return usage();
    settings.stereo = variant == "stereo";
    for (int i = 5; i < argc; ++i)
        if (!readSetting(argv[i], settings))
            return usage();
    WavFile dry, wet;
    std::string error = dry.load(argv[3]);
    if (error.empty())
        error = wet.load(argv[4]);
    return error.empty() ? finish(checkRender(dry, wet, settings)) : fail(error);
}

// A directory holds the editor's artwork; its background is the one picture
// of the editor's size.
std::string loadBackground(const std::string& path, Picture& background)
{
    namespace fs = std::filesystem;
    if (!fs::is_directory(path))
        return background.loadBmp(path);
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path)) {
        Picture p;
        if (entry.path().extension() == ".bmp" && p.loadBmp(entry.path().string()).empty() &&
            p.width == kEditorWidth && p.height == kEditorHeight) {
            found.push_back(entry.path().string());
            background = p;
        }
    }
    if (found.size() == 1)
        return {};
    return path + (found.empty() ? ": no 417x403 bitmap" : ": more than one 417x403 bitmap");
}

int editor(int argc, char** argv)
{
    if (argc != 4)
        return usage();
    Picture shot, expected;
    std::string error = shot.loadXwd(argv[2]);
    const bool probe = std::strcmp(argv[3], "probe") == 0;
    if (probe)
        expected = probePicture();
    else if (error.empty())
        error = loadBackground(argv[3], expected);
    if (!error.empty())
        return fail(error);
    return finish(checkEditorShot(shot, expected, probe ? probeRegions() : backgroundRegions()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "signal")
        return signal(argc, argv);
    if (command == "render")
        return render(argc, argv);
    if (command == "editor")
        return editor(argc, argv);
    return usage();
}
