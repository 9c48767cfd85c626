// Build step: writes a bundle's manifest.ttl, description and presets.
//   lv2_turtle stereo|mono BUNDLE_DIR
#include "TurtleWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The directory must exist already: ofstream creates the file, not the folders above it.
bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffered text, so a full disk shows in the state tested next; a failed
    // open leaves that state failed too.
    file.close();
    if (file)
        return true;
    std::fprintf(stderr, "lv2_turtle: cannot write %s\n", path.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const bool mono = argc == 3 && std::strcmp(argv[1], "mono") == 0;
    if (argc != 3 || (!mono && std::strcmp(argv[1], "stereo") != 0)) {
        std::fprintf(stderr, "usage: lv2_turtle stereo|mono BUNDLE_DIR\n");
        return 2;
    }
    const Lv2Traits& traits = mono ? kMonoLv2 : kStereoLv2;
    const std::string dir = argv[2];
    const PluginVersion version{FLICKWISE_VERSION_MINOR, FLICKWISE_VERSION_MICRO};
    // The chain stops at the first file that fails: later ones are not written, earlier ones stay
    // on disk.
    const bool written = writeFile(dir + "/manifest.ttl", manifestTurtle(traits)) &&
                         writeFile(dir + "/" + kLv2Description, descriptionTurtle(traits, version)) &&
                         writeFile(dir + "/" + kLv2Presets, presetsTurtle(traits));
    return written ? 0 : 1;
}
