// 200 opens and closes of each editor, its library loaded throughout: the X server holds no more for its
// clients afterwards (XRes: clients and every resource type) and the heap has
// not grown (mallinfo2; under ASan its LeakSanitizer judges the heap instead).
// gtest and the toolkit before any X header: Xlib's macros (None, CursorShape)
// would eat their names.
#include <gtest/gtest.h>
#include "EditorRig.h"
#include "ServerResources.h"
#include "Subjects.h"

#include <algorithm>
#include <dlfcn.h>
#include <malloc.h>

namespace {

constexpr int kCycles = 200;
// The first opens fill caches of the X and font libraries (fontconfig's, Xlib's
// locale and atom caches) that stay for the process; measured here, their
// growth dies away within about 60 cycles, so the count starts after 100.
constexpr int kWarmUp = 100;
// 80 bytes a cycle over one half of the counted cycles: what the system
// libraries' caches still add now and then after the warm-up (a few KB, in
// steps that die away; on a loaded machine Xlib's event queue may also grow
// once and keep its blocks), well below a leaked structure per open. A leak
// grows the heap in both halves, a cache's step in one, so the lesser half's
// growth is held to it. Smaller leaks of unreachable memory are
// LeakSanitizer's to find, in the ASan run.
constexpr long kHeapSlackPerHalf = 8192;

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
    for (int i = 0; i < kCycles / 2; ++i)
        ASSERT_NO_FATAL_FAILURE(cycle(i));
    const size_t heapHalfway = mallinfo2().uordblks;
    for (int i = kCycles / 2; i < kCycles; ++i)
        ASSERT_NO_FATAL_FAILURE(cycle(i));
    const size_t heapAfter = mallinfo2().uordblks;
    const ServerResources after = countServerResources(rig.x().get());
    EXPECT_EQ(before.growthTo(after), "") << kCycles << " cycles";
    EXPECT_EQ(after.clients, before.clients);
    EXPECT_LE(after.total, before.total);
    std::printf("%s: X clients %d -> %d, resources %ld -> %ld, heap in use %zu -> %zu -> %zu bytes\n",
                GetParam().name.c_str(), before.clients, after.clients, before.total, after.total, heapBefore,
                heapHalfway, heapAfter);
    if (kHeapCounted) {
        const long firstHalf = static_cast<long>(heapHalfway) - static_cast<long>(heapBefore);
        const long secondHalf = static_cast<long>(heapAfter) - static_cast<long>(heapHalfway);
        EXPECT_LE(std::min(firstHalf, secondHalf), kHeapSlackPerHalf)
            << "the heap grew by " << firstHalf << " and " << secondHalf << " bytes in the two halves";
    }
}

// Hosts load an LV2 UI's library for each window they show (suil does) and
// unload plug-ins they drop: a library must cost nothing once unloaded.
TEST(X11EditorLibraries, LoadingAndUnloadingAHundredTimesLeavesTheHeapAsItWas)
{
    const std::vector<std::string> libraries{lv2BundlesDir() + "/flickwise_stereo.lv2/flickwise_ui.so",
                                             lv2BundlesDir() + "/flickwise_mono.lv2/flickwise_ui.so",
                                             vst2Path("stereo"), vst2Path("mono")};
    for (const std::string& path : libraries) {
        const auto loadOnce = [&] {
            void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE(library, nullptr) << dlerror();
            dlclose(library);
        };
        ASSERT_NO_FATAL_FAILURE(loadOnce());
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < 100; ++i)
            ASSERT_NO_FATAL_FAILURE(loadOnce());
        const long grown = static_cast<long>(mallinfo2().uordblks) - static_cast<long>(before);
        std::printf("%s: heap in use %+ld bytes over 100 loads\n", path.c_str(), grown);
        if (kHeapCounted) {
            EXPECT_LE(grown, 2 * kHeapSlackPerHalf) << path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, X11EditorLeaks, ::testing::ValuesIn(subjects()),
                         [](const auto& info) { return info.param.name; });

} // namespace
