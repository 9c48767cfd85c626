// The entry point run with one of its allocations made to fail, under a host
// that allocates nothing itself, so that every counted allocation is the effect's.
#pragma once

#include "vst/AEffect.h"

#include <cstddef>

extern "C" AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster);

struct FailedMain {
    AEffect* effect;
    // The allocations the entry point made (the failed one included), and their sizes in FailingHeap.
    int allocations;
    bool failureHappened;
};

// Opens the heap's gate, fails allocation failAt (from 1; 0 for none) and calls the entry point.
FailedMain runMain(int failAt);
// Closes the effect, if any, and the gate; returns the blocks that the run left allocated.
int closeAndCountLeft(AEffect* effect);
// The number (from 1) of the first allocation of exactly this size among the entry point's; 0 when none.
int allocationOfSize(int allocations, std::size_t size);
