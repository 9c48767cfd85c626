// Runs one block through a plug-in in one of the ways hosts call it:
// processReplacing, the accumulating process, or processDoubleReplacing, with
// separate or shared (in place) input and output buffers. Every call's outputs
// are then checked: finite, nothing past the block, inputs untouched.
#pragma once

#include "PluginInstance.h"
#include "ProcessBuffers.h"

#include <string>
#include <vector>

enum class ProcessMode {
    replacing,
    replacingInPlace,
    accumulating,
    accumulatingInPlace,
    doubleReplacing,
    doubleReplacingInPlace,
};

class BlockProcessor {
public:
    static constexpr int kCapacity = 4096;

    explicit BlockProcessor(const PluginInstance& plugin);

    // The modes this plug-in offers, by its record and flags.
    const std::vector<ProcessMode>& modes() const { return available; }
    static const char* describe(ProcessMode mode);

    // Loads frames of signal from offset, runs the call; "" or the call's first fault.
    // armed runs just around the call (the allocation check counts there).
    template <typename Armed>
    std::string run(ProcessMode mode, const std::vector<std::vector<float>>& signal, size_t offset, int frames,
                    Armed&& armed)
    {
        const bool inPlace = mode == ProcessMode::replacingInPlace || mode == ProcessMode::accumulatingInPlace ||
                             mode == ProcessMode::doubleReplacingInPlace;
        AEffect* effect = plugin.effect();
        if (mode == ProcessMode::doubleReplacing || mode == ProcessMode::doubleReplacingInPlace) {
            doubles.prepare(signal, offset, frames, inPlace, 0.0);
            armed([&] { effect->processDoubleReplacing(effect, doubles.inputs(), doubles.outputs(), frames); });
            return doubles.check();
        }
        const bool accumulate = mode == ProcessMode::accumulating || mode == ProcessMode::accumulatingInPlace;
        // An accumulating call adds to what the outputs hold: give it something finite.
        floats.prepare(signal, offset, frames, inPlace, accumulate ? 0.25f : 0.0f);
        const AEffectProcessProc call = accumulate ? effect->process : effect->processReplacing;
        armed([&] { call(effect, floats.inputs(), floats.outputs(), frames); });
        return floats.check();
    }

    std::string run(ProcessMode mode, const std::vector<std::vector<float>>& signal, size_t offset, int frames)
    {
        return run(mode, signal, offset, frames, [](auto&& call) { call(); });
    }

    // The float outputs of the last float call.
    const ProcessBuffers<float>& floatBuffers() const { return floats; }

private:
    const PluginInstance& plugin;
    std::vector<ProcessMode> available;
    ProcessBuffers<float> floats;
    ProcessBuffers<double> doubles;
};
