// flickhost render PLUGIN.dll IN.wav OUT.wav [--param INDEX=VALUE]... [--block N] [--accumulate] [--log FILE]
#include "Arguments.h"
#include "Commands.h"
#include "tools/flickhost/host/CallLog.h"
#include "tools/flickhost/host/HostCallback.h"
#include "tools/flickhost/host/PluginInstance.h"
#include "tools/flickhost/host/Renderer.h"
#include "tools/flickhost/io/WavFile.h"

#include <windows.h>

#include <cstdio>

namespace {

constexpr const char* kCommand = "render";

bool parseParameter(const std::string& text, std::pair<long long, float>& parameter, std::string& error)
{
    const size_t equals = text.find('=');
    if (equals == std::string::npos || !Arguments::parseInteger(text.substr(0, equals), 0, 0x7FFFFFFF,
                                                                parameter.first) ||
        !Arguments::parseFloat(text.substr(equals + 1), parameter.second)) {
        error = "--param takes INDEX=VALUE, e.g. 1=0.25; got '" + text + "'";
        return false;
    }
    if (parameter.second < 0.0f || parameter.second > 1.0f) {
        error = "--param " + text + ": VST 2 parameter values lie between 0 and 1";
        return false;
    }
    return true;
}

struct Request {
    std::string plugin, input, output, log;
    RenderSettings settings;
    std::vector<std::pair<long long, float>> parameters;
};

bool parseRequest(const CommandArgs& args, Request& request, std::string& error)
{
    const Arguments parsed(args, {"--param", "--block", "--log"}, {"--accumulate"});
    if (!parsed.ok()) {
        error = parsed.error();
        return false;
    }
    if (parsed.positionals().size() != 3) {
        error = "render takes PLUGIN.dll IN.wav OUT.wav";
        return false;
    }
    request.plugin = parsed.positionals()[0];
    request.input = parsed.positionals()[1];
    request.output = parsed.positionals()[2];
    request.log = parsed.value("--log", "");
    request.settings.accumulate = parsed.has("--accumulate");
    long long block = 512;
    if (!Arguments::parseInteger(parsed.value("--block", "512"), 1, 1 << 20, block)) {
        error = "--block takes a whole number of frames from 1 to 1048576";
        return false;
    }
    request.settings.blockSize = static_cast<VstInt32>(block);
    for (const std::string& text : parsed.values("--param")) {
        std::pair<long long, float> parameter;
        if (!parseParameter(text, parameter, error))
            return false;
        request.parameters.push_back(parameter);
    }
    return true;
}

bool checkParameters(const Request& request, const AEffect& effect, RenderSettings& settings, std::string& error)
{
    for (const auto& parameter : request.parameters) {
        if (parameter.first >= effect.numParams) {
            error = "--param " + std::to_string(parameter.first) + ": the plug-in has " +
                    std::to_string(effect.numParams) + " parameters (0 to " + std::to_string(effect.numParams - 1) +
                    ")";
            return false;
        }
        settings.parameters.emplace_back(static_cast<VstInt32>(parameter.first), parameter.second);
    }
    return true;
}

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

    AudioData input;
    if (!WavFile::read(request.input, input, error))
        return reportError(error);
    PluginModule module;
    if (!module.load(request.plugin, error))
        return reportError(error);

    CallLog log;
    HostCallback::setLog(request.log.empty() ? nullptr : &log);
    std::unique_ptr<PluginInstance> plugin = PluginInstance::create(module, error);
    if (!plugin)
        return reportError(error);
    plugin->dispatch(effOpen);
    RenderSettings settings = request.settings;
    if (!checkParameters(request, *plugin->effect(), settings, error))
        return reportError(error);
    if (!Renderer::channelsFit(input.channels.size(), plugin->effect()->numInputs, error))
        return reportError(request.input + ": " + error);

    AudioData output;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    const bool rendered = Renderer::render(*plugin, input, settings, output, error);
    QueryPerformanceCounter(&end);
    plugin.reset();
    HostCallback::setLog(nullptr);
    if (!rendered)
        return reportError(error);
    if (!WavFile::writeFloat(request.output, output, error))
        return reportError(error);
    if (!request.log.empty() && !log.write(request.log, error))
        return reportError(error);

    const double took = seconds(start, end);
    const double audioSeconds = static_cast<double>(input.frames()) / input.sampleRate;
    std::printf("rendered %zu frames (%.2f s at %d Hz, %zu in, %zu out) in %.3f s, %.0fx real time: %s\n",
                input.frames(), audioSeconds, input.sampleRate, input.channels.size(), output.channels.size(), took,
                took > 0 ? audioSeconds / took : 0.0, request.output.c_str());
    return kExitOk;
}
