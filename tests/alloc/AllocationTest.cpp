// The audio path and setParameter allocate nothing, and the entry point copes
// with a full heap: this binary replaces the global allocation functions,
// counts the calls made while a gate is open and can make one of them fail.
#include "FailedMain.h"
#include "FailingHeap.h"
#include "tests/effect/EffectFixture.h"

#include <new>

TEST_F(EffectTest, AudioPathAndParametersAllocateNothing)
{
    std::vector<std::vector<float>> in(kExpected.channels, std::vector<float>(4096, 0.3f)), out = in;
    std::vector<float*> ip, op;
    for (int ch = 0; ch < kExpected.channels; ++ch) {
        ip.push_back(in[ch].data());
        op.push_back(out[ch].data());
    }
    const float values[] = {0.0f, 0.33f, 1.0f, 0.7f, -1.0f, 2.0f};
    FailingHeap::open();
    for (int round = 0; round < 50; ++round) {
        for (VstInt32 index = -1; index <= 3; ++index)
            set(index, values[(round + index + 1) % std::size(values)]);
        effect->processReplacing(effect, ip.data(), op.data(), 1 + round * 80);
        effect->process(effect, ip.data(), op.data(), 4096 - round * 80);
        (void)get(round % 3);
    }
    FailingHeap::close();
    EXPECT_EQ(FailingHeap::allocations() + FailingHeap::frees(), 0);
}

namespace {
// Where a block goes so that the compiler cannot leave out its allocation.
int* volatile sink = nullptr;
} // namespace

TEST(AllocationCounter, SeesAnAllocationAndFailsTheChosenOne)
{
    FailingHeap::open();
    sink = new int(3);
    delete sink;
    FailingHeap::close();
    EXPECT_EQ(FailingHeap::allocations() + FailingHeap::frees(), 2) << "the counter itself works";
    EXPECT_EQ(FailingHeap::sizeOf(1), sizeof(int));

    FailingHeap::open(2);
    int* first = new (std::nothrow) int(1);
    sink = first;
    int* second = new (std::nothrow) int(2);
    sink = second;
    bool threw = false;
    try {
        FailingHeap::open(1);
        sink = new int(3);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    FailingHeap::close();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(threw);
    EXPECT_TRUE(FailingHeap::failureHappened());
    delete first;
}

// Without an editor the entry point allocates the effect and its 32-byte
// program name and nothing else: either failing gives null and leaves nothing.
TEST(FullHeap, WhenTheEffectOrItsProgramNameCannotBeAllocatedMainReturnsNull)
{
    const FailedMain fine = runMain(0);
    ASSERT_NE(fine.effect, nullptr);
    EXPECT_EQ(closeAndCountLeft(fine.effect), 0);
    ASSERT_EQ(fine.allocations, 2);
    const int programName = allocationOfSize(fine.allocations, 32);
    EXPECT_EQ(programName, 2) << "the program name after the effect";
    for (int n = 1; n <= fine.allocations; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(FailingHeap::sizeOf(n)) + " bytes");
        const FailedMain run = runMain(n);
        EXPECT_TRUE(run.failureHappened);
        EXPECT_EQ(run.effect, nullptr);
        EXPECT_EQ(closeAndCountLeft(run.effect), 0) << "blocks left behind";
    }
}
