// The native half of scripts/test-lmms.sh:
//   lmms_check signal OUT.wav
//       writes the test input.
//   lmms_check render stereo|mono DRY.wav WET.wav [leap=V] [polarize=V] [implode=V]
//       checks a render of the effect against the reference model run on the
//       dry render; V is the text the project gives LMMS.
//   lmms_check editor SHOT.xwd RESOURCES.rc [leap=V]
//       checks a screenshot of the plug-in window against the editor's picture
//       with polarize and implode at 0 and leap at V (default 0), drawn from the
//       bitmaps that the resource script names.
// Exit status 0 when the check passes, 1 when it fails, 2 on bad usage.
#include "EditorShot.h"
#include "RenderCheck.h"
#include "TestSignal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace lmms_test;


int usage()
{
    std::fprintf(stderr, "usage: lmms_check signal OUT.wav\n"
                         "       lmms_check render stereo|mono DRY.wav WET.wav [leap=V] [polarize=V] [implode=V]\n"
                         "       lmms_check editor SHOT.xwd RESOURCES.rc [leap=V]\n");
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

int editor(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return usage();
    EffectSettings settings;
    if (argc == 5 && (!readSetting(argv[4], settings) || !settings.leap))
        return usage();
    Picture shot;
    std::string error = shot.loadXwd(argv[2]);
    Artwork art;
    if (error.empty())
        error = loadArtwork(argv[3], art);
    if (!error.empty())
        return fail(error);
    const Picture expected = editorPicture(art, settings.leap.value_or(0.0f));
    return finish(checkEditorShot(shot, expected, editorRegions()));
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
