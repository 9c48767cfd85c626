// Counts the bytes a module holds from the C runtime's heap, by routing its
// malloc, calloc, realloc and free imports through counting wrappers that call
// the real ones. One at a time; the imports are restored when it goes.
#pragma once

#include "ImportPatch.h"

#include <cstdint>
#include <memory>
#include <vector>

class PluginHeap {
public:
    explicit PluginHeap(HMODULE module);
    ~PluginHeap();
    PluginHeap(const PluginHeap&) = delete;
    PluginHeap& operator=(const PluginHeap&) = delete;

    // Every one of the four imports was found.
    bool complete() const;
    static int64_t liveBytes();
    static int64_t liveBlocks();

private:
    std::vector<std::unique_ptr<ImportPatch>> patches;
};
