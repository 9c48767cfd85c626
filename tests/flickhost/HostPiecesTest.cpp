// The validator's instruments, in this process, on the test plug-in: what they
// count and, as much, what they must not count.
#include "HostRun.h"
#include "TempDir.h"

#include "tools/flickhost/host/PluginInstance.h"
#include "tools/flickhost/probes/AllocationCounter.h"
#include "tools/flickhost/probes/GuiResourceCounter.h"
#include "tools/flickhost/probes/ImportTable.h"
#include "tools/flickhost/window/HostWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

struct Loaded {
    PluginModule module;
    std::unique_ptr<PluginInstance> plugin;

    explicit Loaded(const std::string& flaw)
    {
        std::string error;
        EXPECT_TRUE(module.load(testPlugin(flaw), error)) << error;
        plugin = PluginInstance::create(module, error);
        EXPECT_TRUE(plugin) << error;
        plugin->dispatch(effOpen);
        plugin->configure(44100.0f, 512);
        plugin->resume();
    }

    void process()
    {
        float in[2][64] = {}, out[2][64] = {};
        float* inputs[] = {in[0], in[1]};
        float* outputs[] = {out[0], out[1]};
        plugin->effect()->processReplacing(plugin->effect(), inputs, outputs, 64);
    }
};

void* importedAddress(HMODULE module, const char* function)
{
    for (const ImportTable::Slot& slot : ImportTable::slotsOf(module))
        if (slot.function == function)
            return *slot.address;
    return nullptr;
}

} // namespace

TEST(AllocationCounter, CountsThePluginsHeapCallsOnTheArmedThreadOnly)
{
    Loaded loaded("alloc");
    ASSERT_TRUE(loaded.plugin);
    void* const original = importedAddress(loaded.module.handle(), "malloc");
    ASSERT_NE(original, nullptr);
    {
        AllocationCounter counter(loaded.module.handle());
        EXPECT_NE(importedAddress(loaded.module.handle(), "malloc"), original);
        counter.arm();
        void* own = std::malloc(16); // the host's own calls go through its own imports
        std::free(own);
        std::thread([&] { loaded.process(); }).join(); // another thread's calls are not counted
        EXPECT_EQ(counter.allocations() + counter.releases(), 0);
        loaded.process();
        counter.disarm();
        EXPECT_EQ(counter.allocations(), 1);
        EXPECT_EQ(counter.releases(), 1);
        EXPECT_EQ(counter.firstCall(), "malloc");
        loaded.process(); // disarmed
        EXPECT_EQ(counter.allocations(), 1);
    }
    EXPECT_EQ(importedAddress(loaded.module.handle(), "malloc"), original); // the table is restored
}

TEST(AllocationCounter, SeesNothingFromAPluginThatDoesNotAllocate)
{
    Loaded loaded("good");
    AllocationCounter counter(loaded.module.handle());
    EXPECT_FALSE(counter.watched().empty());
    counter.arm();
    for (int i = 0; i < 10; ++i)
        loaded.process();
    counter.disarm();
    EXPECT_EQ(counter.allocations() + counter.releases(), 0);
}

TEST(GuiResourceCounter, FollowsThePluginsGdiObjectsAndTheProcessWindows)
{
    for (const char* flaw : {"good", "editorgdi"}) {
        Loaded loaded(flaw);
        GuiResourceCounter counter(loaded.module.handle());
        {
            HostWindow first(100, 100, 10, 10);
        } // the system's own per-thread windows come with the first window
        const long windowsBefore = GuiResourceCounter::processWindows();
        for (int i = 0; i < 3; ++i) {
            HostWindow window(100, 100, 200, 120);
            ASSERT_TRUE(window) << window.failure();
            loaded.plugin->dispatch(effEditOpen, 0, 0, window.get());
            EXPECT_EQ(window.descendants(), 1);
            // The host window, the editor, and whatever the system adds per top-level window (IME).
            EXPECT_GE(GuiResourceCounter::processWindows(), windowsBefore + 2);
            loaded.plugin->dispatch(effEditIdle);
            loaded.plugin->dispatch(effEditClose);
            EXPECT_EQ(window.descendants(), 0);
        }
        EXPECT_EQ(GuiResourceCounter::processWindows(), windowsBefore) << flaw;
        // Each open makes a font and deletes it on close; the flawed one also leaks a brush.
        EXPECT_EQ(counter.now().pluginGdiObjects, std::string(flaw) == "good" ? 0 : 3) << flaw;
        EXPECT_GE(counter.watchedFunctions(), 3u);
    }
}

TEST(Validator, HandsPathsWithSpacesToItsCheckProcesses)
{
    TempDir folder;
    const std::string spaced = folder.path("a plug-in name with spaces.dll");
    ASSERT_TRUE(CopyFileA(testPlugin("good").c_str(), spaced.c_str(), FALSE)) << GetLastError();
    const HostRun run = runFlickhost({"validate", spaced, "--check", "entry", "--check", "param-fuzz"});
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.lastLine(), "2 passed, 0 failed") << run.output;
}
