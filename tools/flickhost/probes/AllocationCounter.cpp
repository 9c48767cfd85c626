/*
 * Swaps heap functions in one module's import table for hooks that count a call and pass it on
 * unchanged. Constructing the counter patches the table, arm() names the one thread whose calls
 * count, and the getters read totals kept in file-wide atomics, because a hook is a plain function
 * with no object to reach. The destructor stops the counting, restores the table and lets the next
 * counter in.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <iterator>

namespace {

enum class HeapCall { allocation, release };

struct Heap;
template <int Id> using Original = ImportOriginal<Heap, Id>;

std::atomic<bool> active{false};
// Zero means disarmed: no running thread has the id 0, so note() then matches nobody.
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
    // Succeeds only while firstHook is still -1, so later calls leave the first id in place.
    int none = -1;
    firstHook.compare_exchange_strong(none, id);
}

// Instantiated once per table entry, so the Id finds the original without a lookup. The calling
// convention here and in apiHook must be that of the real function: on 32-bit x86 the two differ
// in who clears the stack.
template <int Id, HeapCall Kind, typename R, typename... A> R __cdecl crtHook(A... args)
{
    note(Id, Kind);
    return reinterpret_cast<R(__cdecl*)(A...)>(Original<Id>::pointer)(args...);
}

template <int Id, HeapCall Kind, typename R, typename... A> R WINAPI apiHook(A... args)
{
    note(Id, Kind);
    return reinterpret_cast<R(WINAPI*)(A...)>(Original<Id>::pointer)(args...);
}

template <int Id, HeapCall Kind, typename R, typename... A> ImportHook crt(const char* name)
{
    return {name, reinterpret_cast<void*>(&crtHook<Id, Kind, R, A...>), &Original<Id>::pointer};
}

template <int Id, HeapCall Kind, typename R, typename... A> ImportHook api(const char* name)
{
    return {name, reinterpret_cast<void*>(&apiHook<Id, Kind, R, A...>), &Original<Id>::pointer};
}

constexpr HeapCall A = HeapCall::allocation;
constexpr HeapCall F = HeapCall::release;

// Each hook's id is its place in the table, counted by the preprocessor.
constexpr int kFirstId = __COUNTER__ + 1;
// If the __COUNTER__ above gave 0, kFirstId is 1: malloc's entry draws 1 and gets id 0, calloc's
// draws 2 and gets id 1.
#define CRT(name, kind, ...) crt<__COUNTER__ - kFirstId, kind, __VA_ARGS__>(name)
#define API(name, kind, ...) api<__COUNTER__ - kFirstId, kind, __VA_ARGS__>(name)

// After the kind come the return type and the parameter types, through which the hook forwards the
// call. Reallocations count as allocations. firstCall() uses an id as an index here.
const ImportHook kHooks[] = {
    CRT("malloc", A, void*, size_t),
    CRT("calloc", A, void*, size_t, size_t),
    CRT("realloc", A, void*, void*, size_t),
    CRT("free", F, void, void*),
    CRT("_aligned_malloc", A, void*, size_t, size_t),
    CRT("_aligned_realloc", A, void*, void*, size_t, size_t),
    CRT("_aligned_free", F, void, void*),
    CRT("_strdup", A, char*, const char*),
    CRT("strdup", A, char*, const char*),
    CRT("_wcsdup", A, wchar_t*, const wchar_t*),
    // operator new, new[], delete, delete[] as GCC and MSVC name them, 32 and 64 bits.
    CRT("_Znwj", A, void*, size_t),
    CRT("_Znaj", A, void*, size_t),
    CRT("_Znwy", A, void*, size_t),
    CRT("_Znay", A, void*, size_t),
    CRT("_ZdlPv", F, void, void*),
    CRT("_ZdaPv", F, void, void*),
    CRT("_ZdlPvj", F, void, void*, size_t),
    CRT("_ZdlPvy", F, void, void*, size_t),
    CRT("??2@YAPAXI@Z", A, void*, size_t),
    CRT("??_U@YAPAXI@Z", A, void*, size_t),
    CRT("??2@YAPEAX_K@Z", A, void*, size_t),
    CRT("??_U@YAPEAX_K@Z", A, void*, size_t),
    CRT("??3@YAXPAX@Z", F, void, void*),
    CRT("??_V@YAXPAX@Z", F, void, void*),
    CRT("??3@YAXPEAX@Z", F, void, void*),
    CRT("??_V@YAXPEAX@Z", F, void, void*),
    API("HeapAlloc", A, LPVOID, HANDLE, DWORD, SIZE_T),
    API("HeapReAlloc", A, LPVOID, HANDLE, DWORD, LPVOID, SIZE_T),
    API("HeapFree", F, BOOL, HANDLE, DWORD, LPVOID),
    API("GlobalAlloc", A, HGLOBAL, UINT, SIZE_T),
    API("GlobalReAlloc", A, HGLOBAL, HGLOBAL, SIZE_T, UINT),
    API("GlobalFree", F, HGLOBAL, HGLOBAL),
    API("LocalAlloc", A, HLOCAL, UINT, SIZE_T),
    API("LocalReAlloc", A, HLOCAL, HLOCAL, SIZE_T, UINT),
    API("LocalFree", F, HLOCAL, HLOCAL),
    API("VirtualAlloc", A, LPVOID, LPVOID, SIZE_T, DWORD, DWORD),
    API("VirtualFree", F, BOOL, LPVOID, SIZE_T, DWORD),
    API("CoTaskMemAlloc", A, LPVOID, SIZE_T),
    API("CoTaskMemRealloc", A, LPVOID, LPVOID, SIZE_T),
    API("CoTaskMemFree", F, void, LPVOID),
    API("RtlAllocateHeap", A, PVOID, PVOID, ULONG, SIZE_T),
    API("RtlReAllocateHeap", A, PVOID, PVOID, ULONG, PVOID, SIZE_T),
    API("RtlFreeHeap", F, BOOLEAN, PVOID, ULONG, PVOID),
};

#undef CRT
#undef API
// Draws the number after the last entry's, so the difference is the number of entries.
static_assert(static_cast<size_t>(__COUNTER__ - kFirstId) == std::size(kHooks), "the ids count the hooks");

} // namespace

AllocationCounter::AllocationCounter(HMODULE module)
{
    if (active.exchange(true))
        return;
    allocationCount = 0;
    releaseCount = 0;
    firstHook = -1;
    hooks = std::make_unique<ImportHooks>(module, kHooks, std::size(kHooks));
}

AllocationCounter::~AllocationCounter()
{
    disarm();
    if (!hooks)
        return;
    // The table is restored before active is cleared; otherwise a new counter could save these
    // hooks as its originals, and they would call themselves.
    hooks.reset();
    active = false;
}

const std::vector<std::string>& AllocationCounter::watched() const
{
    static const std::vector<std::string> none;
    return hooks ? hooks->watched() : none;
}

// Does not reset the totals: they run on from the constructor through every arm and disarm.
void AllocationCounter::arm() { armedThread.store(GetCurrentThreadId()); }

void AllocationCounter::disarm() { armedThread.store(0); }

long AllocationCounter::allocations() const { return allocationCount.load(); }

long AllocationCounter::releases() const { return releaseCount.load(); }

std::string AllocationCounter::firstCall() const
{
    const int index = firstHook.load();
    return index >= 0 ? kHooks[index].name : "";
}
