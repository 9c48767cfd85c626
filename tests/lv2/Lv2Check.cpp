// The native half of scripts/test-lv2.sh:
//   lv2_check signal STEREO.wav MONO.wav
//       writes the test input, and its left channel alone for the mono build.
//   lv2_check render stereo|mono IN.wav OUT.wav [leap=V] [polarize=V] [implode=V]
//       checks lv2apply's output against the reference model run on its
//       input; V is the text given to lv2apply's -c.
// Exit status 0 when the check passes, 1 when it fails, 2 on bad usage.
#include "fixtures/render/RenderCheck.h"
#include "fixtures/render/TestSignal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace render_check;

int usage()
{
    std::fprintf(stderr, "usage: lv2_check signal STEREO.wav MONO.wav\n"
                         "       lv2_check render stereo|mono IN.wav OUT.wav [leap=V] [polarize=V] [implode=V]\n");
    return 2;
}

// lv2apply reads a control value as a double and stores it in the float port.
float parseControlValue(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

int signal(int argc, char** argv)
{
    if (argc != 4)
        return usage();
    const WavFile stereo = makeTestSignal();
    WavFile mono = stereo;
    mono.channels = 1;
    mono.samples.resize(1);
    std::string error = stereo.save(argv[2]);
    if (error.empty())
        error = mono.save(argv[3]);
    if (error.empty())
        return 0;
    std::fprintf(stderr, "lv2_check: %s\n", error.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "signal") == 0)
        return signal(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "render") == 0) {
        const int status = renderCommand(argc, argv, parseControlValue);
        return status == 2 ? usage() : status;
    }
    return usage();
}
