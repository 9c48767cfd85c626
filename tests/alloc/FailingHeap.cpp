/*
 * Puts a header in front of each block it hands out and records there whether the gate was open at
 * the time. The operators all end in allocate and deallocate, which update shared counters; open
 * resets these before a run, and the query functions read them.
 */
#include "FailingHeap.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gateOpen{false};
std::atomic<int> allocationCount{0};
std::atomic<int> freeCount{0};
std::atomic<int> countedFreeCount{0};
std::atomic<int> failingNumber{0};
std::atomic<bool> failed{false};
// open does not clear these: sizeOf answers from the run before until the same number is allocated
// again.
std::size_t sizes[FailingHeap::kLoggedSizes];

// The blocks taken while the gate is open carry a mark, so that their frees
// are counted even after the gate has closed and reopened.
constexpr std::size_t kHeader = alignof(std::max_align_t);
constexpr unsigned kCountedMark = 0x5eedf00d;

void* allocate(std::size_t size)
{
    const bool counted = gateOpen.load();
    if (counted) {
        const int number = allocationCount.fetch_add(1) + 1;
        if (number <= FailingHeap::kLoggedSizes)
            sizes[number - 1] = size;
        // Numbers start at 1, so a failing number of 0 matches nothing. The failed call has
        // already been counted.
        if (number == failingNumber.load()) {
            failed = true;
            throw std::bad_alloc();
        }
    }
    // The header is as long as the strictest ordinary alignment, so the address after it stays
    // aligned as malloc's was.
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + (size ? size : 1)));
    if (!block)
        throw std::bad_alloc();
    *reinterpret_cast<unsigned*>(block) = counted ? kCountedMark : 0;
    return block + kHeader;
}

void* allocateNoThrow(std::size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void deallocate(void* p) noexcept
{
    if (!p)
        return;
    if (gateOpen.load())
        freeCount.fetch_add(1);
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    // A block taken with the gate closed has no mark: freed while it is open, it raises freeCount
    // but leaves liveBlocks alone.
    if (*reinterpret_cast<unsigned*>(block) == kCountedMark)
        countedFreeCount.fetch_add(1);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow(size); }
void operator delete(void* p) noexcept { deallocate(p); }
void operator delete[](void* p) noexcept { deallocate(p); }
void operator delete(void* p, std::size_t) noexcept { deallocate(p); }
void operator delete[](void* p, std::size_t) noexcept { deallocate(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { deallocate(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { deallocate(p); }

namespace FailingHeap {

void open(int failAt)
{
    allocationCount = 0;
    freeCount = 0;
    countedFreeCount = 0;
    failed = false;
    failingNumber = failAt;
    // Opened last, so that no allocation meets the previous run's counts or failing number.
    gateOpen = true;
}

void close() { gateOpen = false; }

int allocations() { return allocationCount.load(); }
int frees() { return freeCount.load(); }
// The failed allocation gave no block, so it is taken off: 5 allocations, one of them failed, and
// 4 marked frees leave 0.
int liveBlocks() { return allocationCount.load() - (failed.load() ? 1 : 0) - countedFreeCount.load(); }
bool failureHappened() { return failed.load(); }
std::size_t sizeOf(int n) { return n >= 1 && n <= kLoggedSizes ? sizes[n - 1] : 0; }

} // namespace FailingHeap
