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
#include "fixtures/render/RenderCheck.h"
#include "fixtures/render/TestSignal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace lmms_test;
using namespace render_check;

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

// LMMS reads the text as a double and narrows it, as Qt's toFloat does; its
// bridge then sends the float to the plug-in as "%f" text, which keeps six
// decimals: 0.123456789 arrives as 0.123457.
float parseProjectValue(const std::string& text)
{
    const float parsed = static_cast<float>(std::strtod(text.c_str(), nullptr));
    char sent[64];
    std::snprintf(sent, sizeof sent, "%f", static_cast<double>(parsed));
    return static_cast<float>(std::strtod(sent, nullptr));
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
    const int status = renderCommand(argc, argv, parseProjectValue);
    return status == 2 ? usage() : status;
}

int editor(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return usage();
    EffectSettings settings;
    if (argc == 5 && (!readSetting(argv[4], settings, parseProjectValue) || !settings.leap))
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
