// The native half of scripts/test-lv2.sh:
//   lv2_check signal STEREO.wav MONO.wav
//       writes the test input, and its left channel alone for the mono build.
//   lv2_check render stereo|mono IN.wav OUT.wav [leap=V] [polarize=V] [implode=V]
//       checks lv2apply's output against the reference model run on its
//       input; V is the text given to lv2apply's -c.
//   lv2_check same IN.wav A.wav B.wav
//       checks that two renders of IN, through two builds, are the same to
//       the bit and differ from IN.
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
                         "       lv2_check render stereo|mono IN.wav OUT.wav [leap=V] [polarize=V] [implode=V]\n"
                         "       lv2_check same IN.wav A.wav B.wav\n");
    return 2;
}

// lv2apply reads a control value as a double and stores it in the float port.
float parseControlValue(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

int signal(int argc, char** argv)
{
    if (argc != 4)
        return usage();
    const Recording stereo = makeTestSignal();
    Recording mono = stereo;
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

// Frames of a that differ from b in any channel, to the bit; -1 when their shapes differ.
long differingFrames(const Recording& a, const Recording& b, long& first)
{
    if (a.channels != b.channels || a.frames() != b.frames() || a.sampleRate != b.sampleRate)
        return -1;
    long count = 0;
    first = -1;
    for (int i = 0; i < a.frames(); ++i) {
        bool differs = false;
        for (int ch = 0; ch < a.channels; ++ch) {
            const auto c = static_cast<size_t>(ch), f = static_cast<size_t>(i);
            differs = differs || std::memcmp(&a.samples[c][f], &b.samples[c][f], sizeof(float)) != 0;
        }
        if (differs && count++ == 0)
            first = i;
    }
    return count;
}

int same(int argc, char** argv)
{
    if (argc != 5)
        return usage();
    Recording in, a, b;
    std::string error = in.load(argv[2]);
    if (error.empty())
        error = a.load(argv[3]);
    if (error.empty())
        error = b.load(argv[4]);
    if (!error.empty()) {
        std::fprintf(stderr, "lv2_check: %s\n", error.c_str());
        return 1;
    }
    long first = -1;
    const long changed = differingFrames(a, in, first);
    const long apart = differingFrames(a, b, first);
    std::printf("%ld of %d frames differ between the renders, %ld from the input\n", apart, a.frames(), changed);
    if (apart > 0)
        std::printf("first at frame %ld\n", first);
    if (apart < 0 || changed < 0)
        std::printf("the files differ in channels, length or rate\n");
    return apart == 0 && changed > 0 ? 0 : 1;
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
    if (argc >= 2 && std::strcmp(argv[1], "same") == 0)
        return same(argc, argv);
    return usage();
}
