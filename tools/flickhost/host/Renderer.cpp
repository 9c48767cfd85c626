/*
 * Feeds planar float samples to a plug-in's process function block by block and gathers the
 * results. The checks that can refuse the job (channel match, output count, choice of function)
 * run before the plug-in is configured or resumed. Samples pass through scratch blocks, copied in
 * and out at the same offset, so the plug-in never gets a pointer into either AudioData.
 */
#include "Renderer.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes process only on success and error only on failure. An accumulate request never falls back
// to processReplacing, while a replacing request may fall back to process.
bool pickProcess(const AEffect& effect, bool accumulate, AEffectProcessProc& process, std::string& error)
{
    // Both the flag and the pointer are required, so a plug-in that sets only one of them takes
    // the path below.
    const bool canReplace = (effect.flags & effFlagsCanReplacing) && effect.processReplacing;
    if (!accumulate && canReplace) {
        process = effect.processReplacing;
        return true;
    }
    // Without processReplacing the accumulating call into silence gives the same signal.
    if (effect.process) {
        process = effect.process;
        return true;
    }
    error = accumulate ? "the plug-in has no accumulating process function (drop --accumulate)"
                       : "the plug-in has neither processReplacing nor process";
    return false;
}

} // namespace

bool Renderer::channelsFit(size_t fileChannels, VstInt32 pluginInputs, std::string& error)
{
    if (static_cast<size_t>(pluginInputs) == fileChannels || (fileChannels == 1 && pluginInputs == 2))
        return true;
    error = "the file has " + std::to_string(fileChannels) + (fileChannels == 1 ? " channel" : " channels") +
            " but the plug-in takes " + std::to_string(pluginInputs) + (pluginInputs == 1 ? " input" : " inputs") +
            (fileChannels == 2 && pluginInputs == 1 ? " (make the file mono, or use a stereo plug-in)" : "");
    return false;
}

bool Renderer::render(const PluginInstance& plugin, const AudioData& input, const RenderSettings& settings,
                      AudioData& output, std::string& error)
{
    const AEffect& effect = *plugin.effect();
    if (!channelsFit(input.channels.size(), effect.numInputs, error))
        return false;
    if (effect.numOutputs < 1) {
        error = "the plug-in has no outputs";
        return false;
    }
    AEffectProcessProc process = nullptr;
    if (!pickProcess(effect, settings.accumulate, process, error))
        return false;
    // Decides whether the output blocks have to be cleared before each call.
    const bool replacing = process == effect.processReplacing;

    // The block size must be at least 1, because the loop below advances by it.
    const size_t block = static_cast<size_t>(settings.blockSize);
    std::vector<std::vector<float>> in(static_cast<size_t>(effect.numInputs), std::vector<float>(block));
    std::vector<std::vector<float>> out(static_cast<size_t>(effect.numOutputs), std::vector<float>(block));
    // With no inputs the array still has one null entry, so the plug-in gets a real array address.
    std::vector<float*> inPointers(std::max<size_t>(in.size(), 1), nullptr);
    std::vector<float*> outPointers(out.size());
    for (size_t ch = 0; ch < in.size(); ++ch)
        inPointers[ch] = in[ch].data();
    for (size_t ch = 0; ch < out.size(); ++ch)
        outPointers[ch] = out[ch].data();

    // The size announced here is the most frames that a process call below passes.
    plugin.configure(static_cast<float>(input.sampleRate), settings.blockSize);
    // Values are set in list order, so when an index appears twice the later value is set last.
    for (const auto& parameter : settings.parameters)
        plugin.setParameter(parameter.first, parameter.second);
    plugin.resume();

    const size_t frames = input.frames();
    output.sampleRate = input.sampleRate;
    // This discards the old contents of output, so output must not be the same object as input.
    output.channels.assign(out.size(), std::vector<float>(frames));
    for (size_t start = 0; start < frames; start += block) {
        // The last block may be short: 1200 frames in blocks of 512 run as 512, 512 and 176.
        const size_t n = std::min(block, frames - start);
        for (size_t ch = 0; ch < in.size(); ++ch) {
            // A mono source supplies channel 0 to each input; otherwise channelsFit has made the
            // counts equal, so ch is a valid index.
            const std::vector<float>& source = input.channels[input.channels.size() == 1 ? 0 : ch];
            std::memcpy(in[ch].data(), source.data() + start, n * sizeof(float));
        }
        // The accumulating call adds to what is there, so the previous block's signal would leak
        // into this one. Clearing n frames is enough, as only n are copied out.
        if (!replacing)
            for (auto& channel : out)
                std::fill(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
        process(plugin.effect(), inPointers.data(), outPointers.data(), static_cast<VstInt32>(n));
        for (size_t ch = 0; ch < out.size(); ++ch)
            std::memcpy(output.channels[ch].data() + start, out[ch].data(), n * sizeof(float));
    }
    // Every early return comes before resume, so no path leaves the plug-in resumed.
    plugin.suspend();
    return true;
}
