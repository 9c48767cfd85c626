/*
 * Builds the list of editors to test, each as a name and a factory, so nothing is loaded until a
 * test calls make. Paths come from the environment or, failing that, from the build's macros of
 * the same names.
 */
#include "Subjects.h"

#include "formats/lv2/Lv2Traits.h"

#include <cstdlib>

namespace {

std::string setting(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return v && *v ? v : fallback;
}

Subject lv2Subject(const Lv2Traits& traits, const char* name)
{
    return Subject{name,
                   [&traits] {
                       return makeLv2Editor(lv2BundlesDir() + "/" + traits.bundle, kLv2UiBinary, traits.uri,
                                            traits.uiUri, 3);
                   },
                   true};
}

} // namespace

std::string lv2BundlesDir() { return setting("FW_X11_LV2_DIR", FW_X11_LV2_DIR); }
std::string vst2Path(const char* variant)
{
    return setting("FW_X11_VST2_DIR", FW_X11_VST2_DIR) + std::string("/flickwise_") + variant + ".so";
}
std::string probePath() { return setting("FW_X11_PROBE", FW_X11_PROBE); }

std::vector<Subject> subjects()
{
    if (setting("FW_X11_EDITORS", "flickwise") == "probe")
        return {Subject{"probe_lv2",
                        [] {
                            const std::string path = probePath();
                            // Splits at the last slash, so the path needs a directory part:
                            // "/b/probe.so" gives "/b" and "probe.so". The directory then serves
                            // as the LV2 bundle.
                            const std::string dir = path.substr(0, path.rfind('/'));
                            const std::string file = path.substr(path.rfind('/') + 1);
                            return makeLv2Editor(dir, file, "urn:flickwise:probe", "urn:flickwise:probe#ui", 3);
                        },
                        false},
                Subject{"probe_vst2", [] { return makeVst2Editor(probePath()); }, false}};
    return {lv2Subject(kStereoLv2, "lv2_stereo"), lv2Subject(kMonoLv2, "lv2_mono"),
            Subject{"vst2_stereo", [] { return makeVst2Editor(vst2Path("stereo")); }, true},
            Subject{"vst2_mono", [] { return makeVst2Editor(vst2Path("mono")); }, true}};
}
