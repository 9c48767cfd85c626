// Runs audio through one plug-in instance in blocks, as a host does offline:
// rate and block size, the requested parameter values, resume, the blocks,
// suspend. The output has the plug-in's output count and the input's length;
// the plug-in's latency is not compensated.
#pragma once

#include "AudioData.h"
#include "PluginInstance.h"

#include <string>
#include <utility>
#include <vector>

struct RenderSettings {
    VstInt32 blockSize = 512;
    // Use the accumulating process() into zeroed outputs instead of processReplacing.
    bool accumulate = false;
    std::vector<std::pair<VstInt32, float>> parameters;
};

class Renderer {
public:
    // How a file meets the plug-in's inputs: the same count goes straight in, a
    // mono file feeds both inputs of a two-input plug-in, anything else (a
    // stereo file into a mono plug-in included) is refused.
    static bool channelsFit(size_t fileChannels, VstInt32 pluginInputs, std::string& error);

    static bool render(const PluginInstance& plugin, const AudioData& input, const RenderSettings& settings,
                       AudioData& output, std::string& error);
};
