// The native half of scripts/test-lxvst.sh, a host for the Linux plug-ins:
//   lxvst_render render PLUGIN.so IN.wav OUT.wav [INDEX=VALUE]... [--block N]
//       runs a 32-bit float WAV through the plug-in as flickhost render does:
//       parameters set before the first block, processReplacing in blocks of
//       N frames (512), a mono file into both inputs of a stereo plug-in.
//   lxvst_render same A.wav B.wav
//       passes when both files hold the same samples, bit for bit.
//   lxvst_render left IN.wav OUT.wav
//       writes the first channel of IN, the input of a mono build.
// Exit status 0 on success, 1 on failure, 2 on bad usage.
#include "fixtures/RecordingHost.h"
#include "fixtures/render/Recording.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using MainProc = AEffect* (*)(audioMasterCallback);

int usage()
{
    std::fprintf(stderr, "usage: lxvst_render render PLUGIN.so IN.wav OUT.wav [INDEX=VALUE]... [--block N]\n"
                         "       lxvst_render same A.wav B.wav\n"
                         "       lxvst_render left IN.wav OUT.wav\n");
    return 2;
}

// The message goes to stderr and the status comes back as the result, so a command can end with a
// single return.
int fail(const std::string& error)
{
    std::fprintf(stderr, "lxvst_render: %s\n", error.c_str());
    return 1;
}

// Parameters keep their command-line order, so an index given twice is set twice, in that order.
struct Request {
    std::vector<std::pair<int, float>> parameters;
    int block = 512;
};

// Starts at argument 5, after program, command, plug-in, input and output. On false the
// half-filled request is dropped, as render() then returns usage().
bool parseOptions(int argc, char** argv, Request& request)
{
    for (int i = 5; i < argc; ++i) {
        char* end = nullptr;
        // A trailing --block without a number falls through to the INDEX=VALUE parsing, where
        // strtol finds no digits and the argument is refused.
        if (std::strcmp(argv[i], "--block") == 0 && i + 1 < argc) {
            request.block = static_cast<int>(std::strtol(argv[++i], &end, 10));
            // Refuses trailing text such as 512x. The lower bound matters to process(), whose loop
            // advances by the block size and would not end with 0.
            if (*end || request.block < 1)
                return false;
            continue;
        }
        // For 3=0.25 strtol stops at the equals sign with index 3, leaving 0.25 as the value text.
        // An argument of =0.25 stops there too, but without a digit read, which the second test
        // catches.
        const int index = static_cast<int>(std::strtol(argv[i], &end, 10));
        if (*end != '=' || end == argv[i])
            return false;
        const char* text = end + 1;
        request.parameters.emplace_back(index, std::strtof(text, &end));
        // Catches leftovers, as in 3=0.5x, and an empty value, as in 3=.
        if (*end || !*text)
            return false;
    }
    return true;
}

void process(AEffect* effect, const Recording& in, Recording& out, int block)
{
    const auto channels = static_cast<size_t>(effect->numOutputs);
    out.channels = static_cast<int>(channels);
    out.sampleRate = in.sampleRate;
    out.samples.assign(channels, std::vector<float>(static_cast<size_t>(in.frames())));
    std::vector<std::vector<float>> source(channels);
    // A channel past the last one of the input repeats that last one, so with a mono file channels
    // 0 and 1 both copy samples[0]. The copies also give the non-const pointers the call needs.
    for (size_t ch = 0; ch < channels; ++ch)
        source[ch] = in.samples[std::min(ch, in.samples.size() - 1)];
    for (int done = 0; done < in.frames(); done += block) {
        // The last block may be shorter: 1200 frames in blocks of 512 run as 512, 512 and 176.
        const int frames = std::min(block, in.frames() - done);
        std::vector<float*> ip, op;
        for (size_t ch = 0; ch < channels; ++ch) {
            ip.push_back(source[ch].data() + done);
            op.push_back(out.samples[ch].data() + done);
        }
        effect->processReplacing(effect, ip.data(), op.data(), frames);
    }
}

int render(int argc, char** argv)
{
    Request request;
    if (argc < 5 || !parseOptions(argc, argv, request))
        return usage();
    Recording in, out;
    const std::string error = in.load(argv[3]);
    if (!error.empty())
        return fail(error);
    // RTLD_NOW resolves the functions at once, so a missing one is reported here and not in the
    // middle of a render.
    void* module = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return fail(dlerror());
    auto entry = reinterpret_cast<MainProc>(dlsym(module, "VSTPluginMain"));
    RecordingHost::reset();
    AEffect* effect = entry ? entry(RecordingHost::callback) : nullptr;
    if (!effect)
        return fail(std::string(argv[2]) + ": no effect from VSTPluginMain");
    // Refused in one direction alone: a mono file passes a stereo plug-in (1 > 2 is false) and
    // process() doubles it.
    if (in.channels > effect->numInputs)
        return fail("a stereo file into a mono plug-in");
    for (const auto& [index, value] : request.parameters)
        effect->setParameter(effect, index, value);
    // Processing runs between switching on and switching off, and effClose comes last because the
    // effect is gone after it. The output lives in out, so it can still be saved.
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    process(effect, in, out, request.block);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    const std::string saved = out.save(argv[4]);
    return saved.empty() ? 0 : fail(saved);
}

int same(int argc, char** argv)
{
    if (argc != 4)
        return usage();
    Recording a, b;
    std::string error = a.load(argv[2]);
    if (error.empty())
        error = b.load(argv[3]);
    if (!error.empty())
        return fail(error);
    // Two files without frames count as different, so an empty result cannot pass. Equal shapes
    // also let the loop below use the indices of a for b.
    if (a.channels != b.channels || a.sampleRate != b.sampleRate || a.frames() != b.frames() || !a.frames()) {
        std::printf("different shapes: %d and %d channels, %d and %d Hz, %d and %d frames\n", a.channels, b.channels,
                    a.sampleRate, b.sampleRate, a.frames(), b.frames());
        return 1;
    }
    // Comparing bytes tells 0.0 from -0.0 and accepts equal NaN patterns. The scan goes channel by
    // channel, so if channel 0 differs at frame 900 and channel 1 at frame 10, first is 900.
    int differ = 0, first = -1;
    for (size_t ch = 0; ch < a.samples.size(); ++ch)
        for (size_t i = 0; i < a.samples[ch].size(); ++i)
            if (std::memcmp(&a.samples[ch][i], &b.samples[ch][i], sizeof(float)) != 0 && differ++ == 0)
                first = static_cast<int>(i);
    std::printf("%d channels, %d frames: %d samples differ", a.channels, a.frames(), differ);
    if (differ)
        std::printf(", the first at frame %d", first);
    std::printf("\n");
    return differ ? 1 : 0;
}

int left(int argc, char** argv)
{
    if (argc != 4)
        return usage();
    Recording wav;
    std::string error = wav.load(argv[2]);
    if (error.empty()) {
        // The samples and the channel count have to change together, as save() gets both.
        wav.samples.resize(1);
        wav.channels = 1;
        error = wav.save(argv[3]);
    }
    return error.empty() ? 0 : fail(error);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "render")
        return render(argc, argv);
    if (command == "same")
        return same(argc, argv);
    if (command == "left")
        return left(argc, argv);
    return usage();
}
