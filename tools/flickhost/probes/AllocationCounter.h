// Counts the heap calls a plug-in module makes on one thread. It patches the
// module's import table, so that its calls to the C runtime's allocation
// functions (malloc, calloc, realloc, free, strdup, the aligned variants, and
// operator new and delete where a C++ runtime DLL exports them) and to the
// Windows heap (HeapAlloc, HeapReAlloc, HeapFree, Global*, Local*, Virtual*,
// CoTaskMem*, RtlAllocateHeap...) pass through counting hooks. Calls from
// other modules and from other threads are not counted. One counter at a time.
#pragma once

#include "ImportHooks.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class AllocationCounter {
public:
    explicit AllocationCounter(HMODULE module);
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // "malloc (msvcrt.dll)", ... : the imports now being watched.
    const std::vector<std::string>& watched() const;
    // Count from now on, on the calling thread only.
    void arm();
    void disarm();
    long allocations() const;
    long releases() const;
    // The function of the first counted call, or "".
    std::string firstCall() const;

private:
    std::unique_ptr<ImportHooks> hooks; // only while this is the one counter
};
