// The library's one export: the descriptor of this build's plug-in.
#include "FlickwisePlugin.h"
#include "Lv2Traits.h"

#include <lv2/core/lv2.h>

#include <new>

namespace {

// When memory runs out, nothrow turns the failure into a null handle, which LV2 hosts take as a
// failed instantiation. The host owns the result until cleanup().
LV2_Handle instantiate(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*)
{
    // The sample rate does not matter: flips are counted in frames.
    return new (std::nothrow) FlickwisePlugin(kLv2Build.variant.numChannels);
}

void connectPort(LV2_Handle instance, uint32_t port, void* data)
{
    static_cast<FlickwisePlugin*>(instance)->connectPort(port, data);
}

void activate(LV2_Handle instance) { static_cast<FlickwisePlugin*>(instance)->activate(); }

void run(LV2_Handle instance, uint32_t frames) { static_cast<FlickwisePlugin*>(instance)->run(frames); }

// Nothing to stop or release here: activate() resets the engine before the next use.
void deactivate(LV2_Handle) {}

void cleanup(LV2_Handle instance) { delete static_cast<FlickwisePlugin*>(instance); }

const void* extensionData(const char*) { return nullptr; }

// The entries are positional, in the order LV2_Descriptor declares them.
const LV2_Descriptor kDescriptor = {kLv2Build.uri, instantiate, connectPort, activate,
                                    run,           deactivate,  cleanup,     extensionData};

} // namespace

// Hosts count the index up from 0 until they get null, so null at 1 ends the list.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) { return index == 0 ? &kDescriptor : nullptr; }
