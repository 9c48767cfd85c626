/*
 * Works out once, at construction, which process calls a plug-in offers, and names each mode for
 * messages. The float and double buffers are sized there too, from the record's channel counts and
 * kCapacity, so the record must already hold its final counts.
 */
#include "BlockProcessor.h"

BlockProcessor::BlockProcessor(const PluginInstance& plugin)
    : plugin(plugin),
      floats(plugin.effect()->numInputs, plugin.effect()->numOutputs, kCapacity),
      doubles(plugin.effect()->numInputs, plugin.effect()->numOutputs, kCapacity)
{
    const AEffect& effect = *plugin.effect();
    // The flag alone is not enough: the function pointer must be there as well, since run calls it
    // without a further test.
    if ((effect.flags & effFlagsCanReplacing) && effect.processReplacing) {
        available.push_back(ProcessMode::replacing);
        available.push_back(ProcessMode::replacingInPlace);
    }
    if (effect.process) {
        available.push_back(ProcessMode::accumulating);
        available.push_back(ProcessMode::accumulatingInPlace);
    }
    if ((effect.flags & effFlagsCanDoubleReplacing) && effect.processDoubleReplacing) {
        available.push_back(ProcessMode::doubleReplacing);
        available.push_back(ProcessMode::doubleReplacingInPlace);
    }
}

const char* BlockProcessor::describe(ProcessMode mode)
{
    switch (mode) {
    case ProcessMode::replacing:
        return "processReplacing";
    case ProcessMode::replacingInPlace:
        return "processReplacing in place";
    case ProcessMode::accumulating:
        return "process";
    case ProcessMode::accumulatingInPlace:
        return "process in place";
    case ProcessMode::doubleReplacing:
        return "processDoubleReplacing";
    // Stands for doubleReplacingInPlace; a mode added to the enum would get this text until it has
    // its own case.
    default:
        return "processDoubleReplacing in place";
    }
}
