#include "AllocationCounter.h"

#include "ImportTable.h"

#include <atomic>
#include <iterator>

namespace {

enum class HeapCall { allocation, release };

template <int Id>
struct Original {
    static inline void* pointer = nullptr;
};

std::atomic<bool> active{false};
std::atomic<DWORD> armedThread{0};
std::atomic<long> allocationCount{0};
std::atomic<long> releaseCount{0};
std::atomic<int> firstHook{-1};

// Runs inside the plug-in's heap call: no allocation, no lock.
void note(int id, HeapCall kind)
{
    if (armedThread.load(std::memory_order_relaxed) != GetCurrentThreadId())
        return;
    (kind == HeapCall::allocation ? allocationCount : releaseCount).fetch_add(1, std::memory_order_relaxed);
    int none = -1;
    firstHook.compare_exchange_strong(none, id);
}

template <int Id, HeapCall Kind, typename R, typename... A>
R __cdecl crtHook(A... args)
{
    note(Id, Kind);
    return reinterpret_cast<R(__cdecl*)(A...)>(Original<Id>::pointer)(args...);
}

template <int Id, HeapCall Kind, typename R, typename... A>
R WINAPI apiHook(A... args)
{
    note(Id, Kind);
    return reinterpret_cast<R(WINAPI*)(A...)>(Original<Id>::pointer)(args...);
}

struct Hook {
    const char* name;
    void* replacement;
    void** original;
};

constexpr HeapCall A = HeapCall::allocation;
constexpr HeapCall F = HeapCall::release;

#define CRT(id, name, kind, ...) {name, reinterpret_cast<void*>(&crtHook<id, kind, __VA_ARGS__>), &Original<id>::pointer}
#define API(id, name, kind, ...) {name, reinterpret_cast<void*>(&apiHook<id, kind, __VA_ARGS__>), &Original<id>::pointer}

// The index in this table is each hook's id.
const Hook kHooks[] = {
    CRT(0, "malloc", A, void*, size_t),
    CRT(1, "calloc", A, void*, size_t, size_t),
    CRT(2, "realloc", A, void*, void*, size_t),
    CRT(3, "free", F, void, void*),
    CRT(4, "_aligned_malloc", A, void*, size_t, size_t),
    CRT(5, "_aligned_realloc", A, void*, void*, size_t, size_t),
    CRT(6, "_aligned_free", F, void, void*),
    CRT(7, "_strdup", A, char*, const char*),
    CRT(8, "strdup", A, char*, const char*),
    CRT(9, "_wcsdup", A, wchar_t*, const wchar_t*),
    // operator new, new[], delete, delete[] as GCC and MSVC name them, 32 and 64 bits.
    CRT(10, "_Znwj", A, void*, size_t),
    CRT(11, "_Znaj", A, void*, size_t),
    CRT(12, "_Znwy", A, void*, size_t),
    CRT(13, "_Znay", A, void*, size_t),
    CRT(14, "_ZdlPv", F, void, void*),
    CRT(15, "_ZdaPv", F, void, void*),
    CRT(16, "_ZdlPvj", F, void, void*, size_t),
    CRT(17, "_ZdlPvy", F, void, void*, size_t),
    CRT(18, "??2@YAPAXI@Z", A, void*, size_t),
    CRT(19, "??_U@YAPAXI@Z", A, void*, size_t),
    CRT(20, "??2@YAPEAX_K@Z", A, void*, size_t),
    CRT(21, "??_U@YAPEAX_K@Z", A, void*, size_t),
    CRT(22, "??3@YAXPAX@Z", F, void, void*),
    CRT(23, "??_V@YAXPAX@Z", F, void, void*),
    CRT(24, "??3@YAXPEAX@Z", F, void, void*),
    CRT(25, "??_V@YAXPEAX@Z", F, void, void*),
    API(26, "HeapAlloc", A, LPVOID, HANDLE, DWORD, SIZE_T),
    API(27, "HeapReAlloc", A, LPVOID, HANDLE, DWORD, LPVOID, SIZE_T),
    API(28, "HeapFree", F, BOOL, HANDLE, DWORD, LPVOID),
    API(29, "GlobalAlloc", A, HGLOBAL, UINT, SIZE_T),
    API(30, "GlobalReAlloc", A, HGLOBAL, HGLOBAL, SIZE_T, UINT),
    API(31, "GlobalFree", F, HGLOBAL, HGLOBAL),
    API(32, "LocalAlloc", A, HLOCAL, UINT, SIZE_T),
    API(33, "LocalReAlloc", A, HLOCAL, HLOCAL, SIZE_T, UINT),
    API(34, "LocalFree", F, HLOCAL, HLOCAL),
    API(35, "VirtualAlloc", A, LPVOID, LPVOID, SIZE_T, DWORD, DWORD),
    API(36, "VirtualFree", F, BOOL, LPVOID, SIZE_T, DWORD),
    API(37, "CoTaskMemAlloc", A, LPVOID, SIZE_T),
    API(38, "CoTaskMemRealloc", A, LPVOID, LPVOID, SIZE_T),
    API(39, "CoTaskMemFree", F, void, LPVOID),
    API(40, "RtlAllocateHeap", A, PVOID, PVOID, ULONG, SIZE_T),
    API(41, "RtlReAllocateHeap", A, PVOID, PVOID, ULONG, PVOID, SIZE_T),
    API(42, "RtlFreeHeap", F, BOOLEAN, PVOID, ULONG, PVOID),
};

#undef CRT
#undef API

int hookIndex(const std::string& function)
{
    for (size_t i = 0; i < std::size(kHooks); ++i)
        if (function == kHooks[i].name)
            return static_cast<int>(i);
    return -1;
}

} // namespace

AllocationCounter::AllocationCounter(HMODULE module)
{
    if (active.exchange(true))
        return;
    owner = true;
    allocationCount = 0;
    releaseCount = 0;
    firstHook = -1;
    std::vector<bool> taken(std::size(kHooks), false);
    for (const ImportTable::Slot& slot : ImportTable::slotsOf(module)) {
        const int index = hookIndex(slot.function);
        // One original per hook: a second library exporting the same name stays unwatched.
        if (index < 0 || taken[static_cast<size_t>(index)])
            continue;
        void* original = *slot.address;
        *kHooks[index].original = original;
        if (!ImportTable::replace(slot.address, kHooks[index].replacement))
            continue;
        taken[static_cast<size_t>(index)] = true;
        patched.emplace_back(slot.address, original);
        names.push_back(slot.function + " (" + slot.library + ")");
    }
}

AllocationCounter::~AllocationCounter()
{
    disarm();
    for (const auto& entry : patched)
        ImportTable::replace(entry.first, entry.second);
    if (owner)
        active = false;
}

void AllocationCounter::arm() { armedThread.store(GetCurrentThreadId()); }

void AllocationCounter::disarm() { armedThread.store(0); }

long AllocationCounter::allocations() const { return allocationCount.load(); }

long AllocationCounter::releases() const { return releaseCount.load(); }

std::string AllocationCounter::firstCall() const
{
    const int index = firstHook.load();
    return index >= 0 ? kHooks[index].name : "";
}
