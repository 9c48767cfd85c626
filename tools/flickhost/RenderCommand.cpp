// flickhost render PLUGIN.dll IN.wav OUT.wav [--param INDEX|NAME=VALUE]... [--block N] [--accumulate] [--log FILE]
#include "Arguments.h"
#include "Commands.h"
#include "ParameterArguments.h"
#include "tools/flickhost/host/CallLog.h"
#include "tools/flickhost/host/HostCallback.h"
#include "tools/flickhost/host/PluginInstance.h"
#include "tools/flickhost/host/Renderer.h"
#include "tools/flickhost/io/OutputFiles.h"
#include "tools/flickhost/io/WavFile.h"

#include <windows.h>

#include <cstdio>

namespace {

constexpr const char* kCommand = "render";

struct Request {
    std::string plugin, input, output, log;
    RenderSettings settings;
    ParameterArguments parameters;
};

// Settles the whole command line before a file or the plug-in is touched. The count of three
// positionals is checked first, because they are indexed straight afterwards. The --param texts
// are only parsed here, since matching a name needs a live plug-in, which resolve gets later.
bool parseRequest(const CommandArgs& args, Request& request, std::string& error)
{
    const Arguments parsed(args, {"--param", "--block", "--log"}, {"--accumulate"});
    if (!parsed.complete(3, "render takes PLUGIN.dll IN.wav OUT.wav", error))
        return false;
    request.plugin = parsed.positionals()[0];
    request.input = parsed.positionals()[1];
    request.output = parsed.positionals()[2];
    request.log = parsed.value("--log", "");
    request.settings.accumulate = parsed.has("--accumulate");
    long long block = 512;
    // The upper bound 1 << 20 is 1048576, so the cast to VstInt32 below cannot lose anything.
    if (!Arguments::parseInteger(parsed.value("--block", "512"), 1, 1 << 20, block)) {
        error = "--block takes a whole number of frames from 1 to 1048576";
        return false;
    }
    request.settings.blockSize = static_cast<VstInt32>(block);
    return request.parameters.parse(parsed, error);
}

// Turns two counter readings into seconds: at a frequency of 10000000 ticks per second, a
// difference of 25000000 gives 2.5.
double seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

int runRender(const CommandArgs& args)
{
    Request request;
    std::string error;
    if (!parseRequest(args, request, error))
        return reportUsage(kCommand, error);

    // Refused before anything runs: a render must never write over what it reads.
    OutputFiles outputs;
    if (!outputs.claim(request.output, "OUT", {request.input, request.plugin}, error) ||
        (!request.log.empty() && !outputs.claim(request.log, "--log", {request.input, request.plugin}, error)))
        return reportUsage(kCommand, error);

    AudioData input;
    if (!WavFile::read(request.input, input, error))
        return reportError(error);
    // Declared ahead of the plug-in pointer, so that on every return the instance is destroyed
    // first and effClose still runs inside a loaded DLL.
    PluginModule module;
    if (!module.load(request.plugin, error))
        return reportError(error);

    // Set before create, so that callbacks made from within the entry point are recorded too.
    CallLog log;
    HostCallback::setLog(request.log.empty() ? nullptr : &log);
    std::unique_ptr<PluginInstance> plugin = PluginInstance::create(module, error);
    if (!plugin)
        return reportError(error);
    plugin->dispatch(effOpen);
    RenderSettings settings = request.settings;
    // Any exit code but 0 ends the run here; resolve gets the plug-in only after effOpen.
    if (const int failed = request.parameters.resolve(kCommand, *plugin, settings.parameters))
        return failed;
    if (!Renderer::channelsFit(input.channels.size(), plugin->effect()->numInputs, error))
        return reportError(request.input + ": " + error);

    AudioData output;
    LARGE_INTEGER start, end;
    // Only the render call lies between the two readings: loading, opening and encoding are not
    // timed.
    QueryPerformanceCounter(&start);
    const bool rendered = Renderer::render(*plugin, input, settings, output, error);
    QueryPerformanceCounter(&end);
    // Closes the plug-in while the log is still attached, so callbacks made during effClose are in
    // the text taken below.
    plugin.reset();
    HostCallback::setLog(nullptr);
    if (!rendered)
        return reportError(error);
    std::vector<uint8_t> wav;
    if (!WavFile::encodeFloat(output, wav, error))
        return reportError(error);
    outputs.keep(request.output, std::move(wav));
    if (!request.log.empty())
        outputs.keep(request.log, log.text());
    // OUT and the log together, or neither.
    if (!outputs.commit(error))
        return reportError(error);

    const double took = seconds(start, end);
    // The cast makes this a floating division: 22050 frames at 44100 Hz are 0.5 s. Rendered in
    // 0.01 s, that prints as 50x; a measured time of 0 prints 0x instead of dividing by it.
    const double audioSeconds = static_cast<double>(input.frames()) / input.sampleRate;
    std::printf("rendered %zu frames (%.2f s at %d Hz, %zu in, %zu out) in %.3f s, %.0fx real time: %s\n",
                input.frames(), audioSeconds, input.sampleRate, input.channels.size(), output.channels.size(), took,
                took > 0 ? audioSeconds / took : 0.0, request.output.c_str());
    return kExitOk;
}
