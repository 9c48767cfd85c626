// 200 opens and closes of each editor: the X server holds no more for its
// clients afterwards (XRes: clients and every resource type) and the heap has
// not grown (mallinfo2; under ASan its LeakSanitizer judges the heap instead).
// gtest and the toolkit before any X header: Xlib's macros (None, CursorShape)
// would eat their names.
#include <gtest/gtest.h>
#include "EditorRig.h"
#include "ServerResources.h"
#include "Subjects.h"


#include <malloc.h>

namespace {

constexpr int kCycles = 200;
constexpr int kWarmUp = 5;
// Below one allocation's bookkeeping per cycle: a leak of anything per open
// adds at least its size times 200.
constexpr long kHeapSlack = 4096;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapCounted = false;
#else
constexpr bool kHeapCounted = true;
#endif

class X11EditorLeaks : public ::testing::TestWithParam<Subject> {};

TEST_P(X11EditorLeaks, TwoHundredOpensAndClosesGiveEverythingBack)
{
    EditorRig rig(GetParam().make());
    const auto cycle = [&](int i) {
        const std::string failed = rig.open();
        ASSERT_EQ(failed, "") << "open " << i;
        rig.editor().hostSets(0, static_cast<float>(i % 10) / 10.0f);
        rig.settle();
        rig.close();
    };
    for (int i = 0; i < kWarmUp; ++i)
        ASSERT_NO_FATAL_FAILURE(cycle(i));
    const ServerResources before = countServerResources(rig.x().get());
    ASSERT_TRUE(before.valid) << "the server has no XRes";
    const size_t heapBefore = mallinfo2().uordblks;
    for (int i = 0; i < kCycles; ++i)
        ASSERT_NO_FATAL_FAILURE(cycle(i));
    const size_t heapAfter = mallinfo2().uordblks;
    const ServerResources after = countServerResources(rig.x().get());
    EXPECT_EQ(before.growthTo(after), "") << kCycles << " cycles";
    EXPECT_EQ(after.clients, before.clients);
    EXPECT_LE(after.total, before.total);
    std::printf("%s: X clients %d -> %d, resources %ld -> %ld, heap in use %zu -> %zu bytes\n",
                GetParam().name.c_str(), before.clients, after.clients, before.total, after.total, heapBefore,
                heapAfter);
    if (kHeapCounted) {
        EXPECT_LE(static_cast<long>(heapAfter) - static_cast<long>(heapBefore), kHeapSlack);
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, X11EditorLeaks, ::testing::ValuesIn(subjects()),
                         [](const auto& info) { return info.param.name; });

} // namespace
