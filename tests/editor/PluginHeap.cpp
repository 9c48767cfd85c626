#include "PluginHeap.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

std::mutex lock;
std::unordered_map<void*, size_t>* blocks = nullptr;
int64_t bytes = 0;

void taken(void* p, size_t size)
{
    if (!p)
        return;
    std::lock_guard<std::mutex> guard(lock);
    if (blocks && blocks->emplace(p, size).second)
        bytes += static_cast<int64_t>(size);
}

void given(void* p)
{
    if (!p)
        return;
    std::lock_guard<std::mutex> guard(lock);
    if (!blocks)
        return;
    auto it = blocks->find(p);
    if (it == blocks->end())
        return; // taken before counting began
    bytes -= static_cast<int64_t>(it->second);
    blocks->erase(it);
}

void* __cdecl countingMalloc(size_t size)
{
    void* p = std::malloc(size);
    taken(p, size);
    return p;
}

void* __cdecl countingCalloc(size_t count, size_t size)
{
    void* p = std::calloc(count, size);
    taken(p, count * size);
    return p;
}

void* __cdecl countingRealloc(void* old, size_t size)
{
    void* p = std::realloc(old, size);
    if (p || size == 0)
        given(old);
    taken(p, size);
    return p;
}

void __cdecl countingFree(void* p)
{
    given(p);
    std::free(p);
}

} // namespace

PluginHeap::PluginHeap(HMODULE module)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        blocks = new std::unordered_map<void*, size_t>();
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
