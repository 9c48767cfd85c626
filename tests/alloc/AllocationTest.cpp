// The audio path and setParameter allocate nothing: this binary replaces the
// global allocation functions and counts the calls made while a gate is open.
#include "tests/effect/EffectFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

void* allocate(std::size_t size)
{
    if (counting.load())
        allocations.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
namespace {
void deallocate(void* p)
{
    if (p && counting.load())
        allocations.fetch_add(1);
    std::free(p);
}
} // namespace

void operator delete(void* p) noexcept { deallocate(p); }
void operator delete[](void* p) noexcept { deallocate(p); }
void operator delete(void* p, std::size_t) noexcept { deallocate(p); }
void operator delete[](void* p, std::size_t) noexcept { deallocate(p); }

TEST_F(EffectTest, AudioPathAndParametersAllocateNothing)
{
    std::vector<std::vector<float>> in(kExpected.channels, std::vector<float>(4096, 0.3f)), out = in;
    std::vector<float*> ip, op;
    for (int ch = 0; ch < kExpected.channels; ++ch) {
        ip.push_back(in[ch].data());
        op.push_back(out[ch].data());
    }
    const float values[] = {0.0f, 0.33f, 1.0f, 0.7f, -1.0f, 2.0f};
    counting = true;
    for (int round = 0; round < 50; ++round) {
        for (VstInt32 index = -1; index <= 3; ++index)
            set(index, values[(round + index + 1) % std::size(values)]);
        effect->processReplacing(effect, ip.data(), op.data(), 1 + round * 80);
        effect->process(effect, ip.data(), op.data(), 4096 - round * 80);
        (void)get(round % 3);
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

TEST(AllocationCounter, SeesAnAllocation)
{
    counting = true;
    auto* p = new int(3);
    delete p;
    counting = false;
    EXPECT_EQ(allocations.exchange(0), 2) << "the counter itself works";
}
