// The native half of scripts/test-lv2.sh:
//   lv2_check signal STEREO.wav MONO.wav
//       writes the test input, and its left channel alone for the mono build.
//   lv2_check render stereo|mono IN.wav OUT.wav [leap=V] [polarize=V] [implode=V] [enabled=V]
//       checks lv2apply's output against the reference model run on its
//       input; V is the text given to lv2apply's -c, and means what the
//       description declares (see meant below). Switched off (enabled 0 or
//       below), the output must be the input to the bit.
//   lv2_check meant NAME=V...
//       prints each NAME=V as the in-range value it stands for, one a line,
//       for the VST 2 build to be given the same setting.
//   lv2_check same IN.wav A.wav B.wav
//       checks that two renders of IN, through two builds, are the same to
//       the bit and differ from IN.
// Exit status 0 when the check passes, 1 when it fails, 2 on bad usage.
#include "fixtures/render/RenderCheck.h"
#include "fixtures/render/TestSignal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace render_check;

int usage()
{
    std::fprintf(stderr, "usage: lv2_check signal STEREO.wav MONO.wav\n"
                         "       lv2_check render stereo|mono IN.wav OUT.wav [leap=V] [polarize=V] [implode=V] "
                         "[enabled=V]\n"
                         "       lv2_check meant NAME=V...\n"
                         "       lv2_check same IN.wav A.wav B.wav\n");
    return 2;
}

// lv2apply reads a control value as a double and stores it in the float port.
float parseControlValue(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

// What a control's value means as the bundle's description declares it: leap
// and polarize from 0 to 1, implode and enabled switches that are on above 0,
// and a NaN the default (0, 0.5, 0 and on).
float meant(const std::string& name, float value)
{
    if (std::isnan(value))
        return name == "polarize" ? 0.5f : name == "enabled" ? 1.0f : 0.0f;
    if (name == "implode" || name == "enabled")
        return value > 0.0f ? 1.0f : 0.0f;
    return std::fmin(std::fmax(value, 0.0f), 1.0f);
}

// NAME=V as NAME=V' with V' the meant value, written so that it reads back exactly.
std::string meantArgument(const std::string& arg)
{
    const size_t equals = arg.find('=');
    if (equals == std::string::npos)
        return arg;
    const std::string name = arg.substr(0, equals);
    char text[64];
    std::snprintf(text, sizeof text, "%.9g",
                  static_cast<double>(meant(name, parseControlValue(arg.substr(equals + 1)))));
    return name + "=" + text;
}

int meantCommand(int argc, char** argv)
{
    for (int i = 2; i < argc; ++i)
        std::printf("%s\n", meantArgument(argv[i]).c_str());
    return 0;
}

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

// Switched off, the plug-in's output is its input, every bit.
int bypassed(const char* inPath, const char* outPath)
{
    Recording in, out;
    std::string error = in.load(inPath);
    if (error.empty())
        error = out.load(outPath);
    if (!error.empty()) {
        std::fprintf(stderr, "lv2_check: %s\n", error.c_str());
        return 1;
    }
    long first = -1;
    const long apart = differingFrames(in, out, first);
    std::printf("switched off: %ld of %d frames differ from the input\n", apart, out.frames());
    return apart == 0 ? 0 : 1;
}

// The render command with every setting in its meant form; enabled off
// checks for the input instead of the model's output.
int render(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    bool off = false;
    for (size_t i = 5; i < args.size(); ++i) {
        args[i] = meantArgument(args[i]);
        if (args[i].rfind("enabled=", 0) == 0) {
            off = args[i] == "enabled=0";
            args.erase(args.begin() + static_cast<long>(i--));
        }
    }
    if (off && argc >= 5)
        return bypassed(argv[3], argv[4]);
    std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(arg.data());
    const int status = renderCommand(static_cast<int>(pointers.size()), pointers.data(), parseControlValue);
    return status == 2 ? usage() : status;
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
    if (argc >= 2 && std::strcmp(argv[1], "render") == 0)
        return render(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "meant") == 0)
        return meantCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "same") == 0)
        return same(argc, argv);
    return usage();
}
