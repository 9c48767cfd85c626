/*
 * Runs the entry point with the allocation gate open and leaves it open, so that what the effect
 * does afterwards is counted too, until closeAndCountLeft closes the effect and then the gate.
 */
#include "FailedMain.h"

#include "FailingHeap.h"

namespace {
VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}
} // namespace

FailedMain runMain(int failAt)
{
    FailingHeap::open(failAt);
    AEffect* effect = VSTPluginMain(quietHost);
    // Copied now, because the open gate goes on counting.
    return FailedMain{effect, FailingHeap::allocations(), FailingHeap::failureHappened()};
}

int closeAndCountLeft(AEffect* effect)
{
    if (effect)
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    FailingHeap::close();
    return FailingHeap::liveBlocks();
}

int allocationOfSize(int allocations, std::size_t size)
{
    for (int n = 1; n <= allocations; ++n)
        if (FailingHeap::sizeOf(n) == size)
            return n;
    return 0;
}
