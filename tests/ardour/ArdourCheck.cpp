// The native half of scripts/test-ardour.sh:
//   ardour_check effect DRY.wav WET.wav [leap=V] [polarize=V] [implode=V]
//       checks an export through the effect against the reference model run on
//       the dry export; V are the values the session set, unset ones default.
//   ardour_check unchanged DRY.wav WET.wav
//       checks that an export through a unity-gain plug-in equals the dry one.
//   ardour_check silent DRY.wav WET.wav
//       checks that an export through a plug-in set to mute is silent.
// Exit status 0 when the check passes, 1 when it fails, 2 on bad usage.
#include "ArdourRender.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace ardour_test;

int usage()
{
    std::fprintf(stderr, "usage: ardour_check effect DRY.wav WET.wav [leap=V] [polarize=V] [implode=V]\n"
                         "       ardour_check unchanged|silent DRY.wav WET.wav\n");
    return 2;
}

bool readSetting(const char* arg, Settings& s)
{
    const char* eq = std::strchr(arg, '=');
    if (!eq || !eq[1])
        return false;
    char* end = nullptr;
    const double value = std::strtod(eq + 1, &end);
    if (*end)
        return false;
    const std::string name(arg, eq);
    float* slot = name == "leap"       ? &s.leap
                  : name == "polarize" ? &s.polarize
                  : name == "implode"  ? &s.implode
                                       : nullptr;
    if (!slot)
        return false;
    // Ardour hands a VST 2 or LV2 plug-in the session's value as a float.
    *slot = static_cast<float>(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return usage();
    const std::string command = argv[1];
    Settings settings;
    const bool plain = command == "unchanged" || command == "silent";
    if (plain ? argc != 4 : command != "effect")
        return usage();
    for (int i = 4; i < argc; ++i)
        if (!readSetting(argv[i], settings))
            return usage();
    Recording dry, wet;
    std::string error = dry.load(argv[2]);
    if (error.empty())
        error = wet.load(argv[3]);
    if (!error.empty()) {
        std::fprintf(stderr, "ardour_check: %s\n", error.c_str());
        return 1;
    }
    const Verdict v = command == "effect"      ? checkEffect(dry, wet, settings)
                      : command == "unchanged" ? checkUnchanged(dry, wet)
                                               : checkSilent(dry, wet);
    std::fputs(v.report.c_str(), stdout);
    return v.passed ? 0 : 1;
}
