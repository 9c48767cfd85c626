/*
 * Keeps a table from block address to size and a running byte total, fed by the wrappers that
 * stand in for a module's heap imports. taken() enters a block and given() removes it; both hold
 * the same mutex as the two readers. The state is global because the C heap functions have no
 * object to pass along, which allows one PluginHeap at a time. Blocks made before counting began
 * are not in the table and leave the total alone when freed.
 */
#include "PluginHeap.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

std::mutex lock;
// Keyed by address value: realloc may free the old block, and only its number is kept.
std::unordered_map<uintptr_t, size_t>* blocks = nullptr;
int64_t bytes = 0;

void taken(uintptr_t p, size_t size)
{
    if (!p)
        return;
    std::lock_guard<std::mutex> guard(lock);
    // An address already in the table is refused and adds nothing, so the total stays the sum of
    // the sizes in the table.
    if (blocks && blocks->emplace(p, size).second)
        bytes += static_cast<int64_t>(size);
}

// Returns whether the block was counted, and its size.
bool given(uintptr_t p, size_t* size = nullptr)
{
    if (!p)
        return false;
    std::lock_guard<std::mutex> guard(lock);
    if (!blocks)
        return false;
    auto it = blocks->find(p);
    if (it == blocks->end())
        return false; // taken before counting began
    bytes -= static_cast<int64_t>(it->second);
    if (size)
        *size = it->second;
    blocks->erase(it);
    return true;
}

void* __cdecl countingMalloc(size_t size)
{
    void* p = std::malloc(size);
    taken(reinterpret_cast<uintptr_t>(p), size);
    return p;
}

void* __cdecl countingCalloc(size_t count, size_t size)
{
    void* p = std::calloc(count, size);
    taken(reinterpret_cast<uintptr_t>(p), count * size);
    return p;
}

void* __cdecl countingRealloc(void* old, size_t size)
{
    // Forgotten before the call, which may free it; counted again if it failed.
    size_t oldSize = 0;
    const uintptr_t key = reinterpret_cast<uintptr_t>(old);
    const bool counted = given(key, &oldSize);
    void* p = std::realloc(old, size);
    // Growing a counted block from 100 bytes to 300 takes off 100 and adds 300. Null with a
    // nonzero size means the old block still lives, so its 100 go back; null with size 0 is taken
    // as freed.
    if (p)
        taken(reinterpret_cast<uintptr_t>(p), size);
    else if (size != 0 && counted)
        taken(key, oldSize);
    return p;
}

void __cdecl countingFree(void* p)
{
    // Removed first: once freed, the address may be handed to another thread, whose entry would
    // then be refused.
    given(reinterpret_cast<uintptr_t>(p));
    std::free(p);
}

} // namespace

PluginHeap::PluginHeap(HMODULE module)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        blocks = new std::unordered_map<uintptr_t, size_t>();
        bytes = 0;
    }
    const std::pair<const char*, void*> functions[] = {
        {"malloc", reinterpret_cast<void*>(&countingMalloc)},
        {"calloc", reinterpret_cast<void*>(&countingCalloc)},
        {"realloc", reinterpret_cast<void*>(&countingRealloc)},
        {"free", reinterpret_cast<void*>(&countingFree)},
    };
    for (const auto& f : functions)
        patches.push_back(std::make_unique<ImportPatch>(module, "msvcrt.dll", f.first, f.second));
}

PluginHeap::~PluginHeap()
{
    // The imports go back first, so that new calls from the module no longer reach the wrappers
    // when the table is deleted.
    patches.clear();
    std::lock_guard<std::mutex> guard(lock);
    delete blocks;
    blocks = nullptr;
}

bool PluginHeap::complete() const
{
    for (const auto& p : patches)
        if (!*p)
            return false;
    return patches.size() == 4;
}

int64_t PluginHeap::liveBytes()
{
    std::lock_guard<std::mutex> guard(lock);
    return bytes;
}

int64_t PluginHeap::liveBlocks()
{
    std::lock_guard<std::mutex> guard(lock);
    return blocks ? static_cast<int64_t>(blocks->size()) : 0;
}
