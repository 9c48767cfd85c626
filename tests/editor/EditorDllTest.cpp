// The real DLLs' editor, opened by the dispatcher in a host window under Xvfb:
// what it reports, what it draws where, and how it follows the host.
#include "EditorScreen.h"
#include "ImportPatch.h"
#include "PluginEditor.h"
#include "PluginHeap.h"
#include "fixtures/win/LiveResources.h"
#include "tools/flickhost/window/HostWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// Out of the way of the input tests' window at (100, 100).
constexpr int32_t kHostX = 760;
constexpr int32_t kHostY = 160;

class EditorDll : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugin = std::make_unique<PluginEditor>();
        ASSERT_TRUE(*plugin);
        pictures = std::make_unique<EditorPictures>(plugin->module());
        host = std::make_unique<HostWindow>(kHostX, kHostY, 417, 403);
        ASSERT_TRUE(*host) << host->failure();
    }
    void TearDown() override
    {
        plugin.reset();
        host.reset();
    }

    // As hosts do it: open, let the first paint through, then idle.
    HWND openAndShow()
    {
        EXPECT_TRUE(plugin->open(host->get()));
        HostWindow::pump();
        UpdateWindow(host->get());
        plugin->idle();
        return PluginEditor::editorWindow(host->get());
    }
    void expectScreen(HWND editor, const EditorState& state)
    {
        const PixelReader shot = grabEditor(editor);
        EXPECT_EQ(differenceOutsideDisplays(shot, expectedEditor(*pictures, state)), "");
        expectDisplayText(shot, art::kLeapDisplay, leapText(state.leap));
        expectDisplayText(shot, art::kPolarizeDisplay, polarizeText(state.polarize));
    }
    void expectDisplayText(const PixelReader& shot, const Rect& area, const std::string& text)
    {
        const Rect ink = inkOf(shot, area, pictures->background);
        EXPECT_EQ(describe(ink), describe(inkOfText(text, area, pictures->background))) << "\"" << text << "\"";
        EXPECT_GT(shot.countOf(area, colourBlack), 10) << "black text";
    }

    std::unique_ptr<PluginEditor> plugin;
    std::unique_ptr<EditorPictures> pictures;
    std::unique_ptr<HostWindow> host;
};

struct Build {
    const char* dll;
    VstInt32 flags;
};

class EditorFlags : public ::testing::TestWithParam<Build> {};

TEST_P(EditorFlags, EditorIsAnnouncedAndItsRectangleIsKnownBeforeAnyWindow)
{
    PluginEditor plugin(GetParam().dll);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin.aeffect()->flags, GetParam().flags);
    const ERect r = plugin.rect();
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 403);
    EXPECT_EQ(r.right, 417);
    plugin.idle(); // some hosts idle an editor they never opened
    EXPECT_EQ(plugin.dispatch(effEditClose), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, EditorFlags,
                         ::testing::Values(Build{"flickwise_stereo.dll", 537}, Build{"flickwise_mono.dll", 529}));

TEST_F(EditorDll, OpenBeforeAskingTheRectangleMakesA417By403ChildWindow)
{
    HWND editor = openAndShow();
    ASSERT_NE(editor, nullptr);
    RECT client{};
    GetClientRect(editor, &client);
    EXPECT_EQ(client.right, 417);
    EXPECT_EQ(client.bottom, 403);
    EXPECT_EQ(plugin->rect().right, 417);
}

// The parameters are set before the window opens, so every control starts
// away from its resting image and its drawn pixels show where it is.
TEST_F(EditorDll, OpenDrawsTheBackgroundAndEveryControlAtItsRectangle)
{
    const EditorState cases[] = {
        {0.0f, 0.5f, 0.0f},   // the effect's own defaults
        {1.0f, 0.25f, 1.0f},  // full leap bar, low polarize bar, implode on
        {0.8f, 0.0f, 0.7f},   // 0.7 is "on" for the effect, but off for a two-state button
    };
    for (const EditorState& s : cases) {
        SCOPED_TRACE("leap " + std::to_string(s.leap) + " polarize " + std::to_string(s.polarize) + " implode " +
                     std::to_string(s.implode));
        plugin->setParameter(0, s.leap);
        plugin->setParameter(1, s.polarize);
        plugin->setParameter(2, s.implode);
        expectScreen(openAndShow(), s);
        plugin->close();
        EXPECT_EQ(PluginEditor::editorWindow(host->get()), nullptr);
    }
}

TEST_F(EditorDll, HostParameterChangesShowAtTheNextIdle)
{
    HWND editor = openAndShow();
    EditorState s;
    expectScreen(editor, s);
    plugin->setParameter(0, 0.8f);
    plugin->setParameter(1, 0.1f);
    plugin->setParameter(2, 1.0f);
    // Stored, not drawn: the window still shows the old values.
    expectScreen(editor, s);
    plugin->idle();
    s = EditorState{0.8f, 0.1f, 1.0f};
    expectScreen(editor, s);
    EXPECT_EQ(leapText(0.8f), "58 samples");
    plugin->setParameter(2, 0.0f);
    plugin->idle();
    s.implode = 0.0f;
    expectScreen(editor, s);
}

TEST_F(EditorDll, ParametersOutsideTheThreeChangeNothing)
{
    HWND editor = openAndShow();
    const PixelReader before = grabEditor(editor);
    for (VstInt32 index : {3, -1, 132}) {
        plugin->setParameter(index, 0.9f);
        plugin->idle();
    }
    EXPECT_EQ(grabEditor(editor).firstDifference(before), "");
    EXPECT_EQ(RecordingHost::edits().size(), 0u);
}

TEST_F(EditorDll, ValuesSetWhileClosedShowOnTheNextOpen)
{
    openAndShow();
    plugin->close();
    plugin->setParameter(0, 1.0f);
    plugin->setParameter(1, 0.0f);
    plugin->idle();
    expectScreen(openAndShow(), EditorState{1.0f, 0.0f, 0.0f});
}

TEST_F(EditorDll, ASecondOpenClosesTheFirstWindow)
{
    HostWindow second(kHostX - 40, kHostY + 40, 417, 403);
    ASSERT_TRUE(second) << second.failure();
    openAndShow();
    ASSERT_NE(PluginEditor::editorWindow(host->get()), nullptr);
    EXPECT_TRUE(plugin->open(second.get()));
    HostWindow::pump();
    EXPECT_EQ(PluginEditor::editorWindow(host->get()), nullptr) << "the first window is gone";
    HWND editor = PluginEditor::editorWindow(second.get());
    ASSERT_NE(editor, nullptr);
    UpdateWindow(second.get());
    plugin->idle();
    expectScreen(editor, EditorState{});
    plugin->close();
}

TEST_F(EditorDll, OpenWithoutAParentWindowMakesNoWindowAndIdlesHarmlessly)
{
    EXPECT_TRUE(plugin->open(nullptr));
    plugin->setParameter(0, 0.5f);
    plugin->idle();
    plugin->close();
    plugin->close();
    EXPECT_NE(openAndShow(), nullptr) << "a real open still works afterwards";
}

TEST_F(EditorDll, ClosingTheEffectWithTheEditorOpenTakesTheWindowDown)
{
    HWND editor = openAndShow();
    ASSERT_NE(editor, nullptr);
    char className[64] = {0};
    GetClassNameA(editor, className, sizeof className);
    plugin->closeEffect();
    HostWindow::pump();
    EXPECT_FALSE(IsWindow(editor));
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    EXPECT_FALSE(GetClassInfoExA(plugin->module(), className, &info)) << className;
}

// ---------------------------------------------------------------- pictures and leaks

std::map<int32_t, int32_t> pictureLoads;

HBITMAP WINAPI countingLoadBitmap(HINSTANCE instance, LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        ++pictureLoads[static_cast<int32_t>(reinterpret_cast<UINT_PTR>(name))];
    return LoadBitmapA(instance, name);
}

class EditorResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        pictureLoads.clear();
        plugin = std::make_unique<PluginEditor>("flickwise_stereo.dll", [this](HMODULE m) {
            patch = std::make_unique<ImportPatch>(m, "user32.dll", "LoadBitmapA",
                                                  reinterpret_cast<void*>(&countingLoadBitmap));
            heap = std::make_unique<PluginHeap>(m);
        });
        ASSERT_TRUE(*plugin);
        ASSERT_TRUE(patch && *patch) << "the DLL loads its pictures with LoadBitmapA";
        ASSERT_TRUE(heap && heap->complete()) << "the DLL takes its memory through msvcrt";
        host = std::make_unique<HostWindow>(kHostX, kHostY, 417, 403);
        ASSERT_TRUE(*host) << host->failure();
    }
    void TearDown() override
    {
        plugin->closeEffect();
        heap.reset();
        patch.reset();
        plugin.reset();
        host.reset();
    }
    void cycle()
    {
        plugin->open(host->get());
        HostWindow::pump();
        UpdateWindow(host->get());
        plugin->setParameter(0, 0.3f);
        plugin->idle();
        plugin->close();
        HostWindow::pump();
    }

    std::unique_ptr<PluginEditor> plugin;
    // These go before the library does.
    std::unique_ptr<ImportPatch> patch;
    std::unique_ptr<PluginHeap> heap;
    std::unique_ptr<HostWindow> host;
};

TEST_F(EditorResources, OpenCloseOpenLoadsTheControlPicturesTwiceAndTheBackgroundOnce)
{
    EXPECT_EQ(pictureLoads[128], 1) << "with the effect";
    cycle();
    plugin->open(host->get());
    HostWindow::pump();
    const std::map<int32_t, int32_t> expected{{128, 1}, {129, 2}, {130, 2}, {131, 2}, {132, 2}};
    EXPECT_EQ(pictureLoads, expected);
    plugin->close();
}


TEST_F(EditorResources, AThousandOpenCloseCyclesLeakNoGdiObjectWindowOrMemory)
{
    for (int32_t i = 0; i < 20; ++i)
        cycle(); // warms up Wine's own caches (fonts, DCs)
    const int32_t gdiBefore = liveGdiObjects();
    const int32_t windowsBefore = threadWindowCount();
    const int64_t heapBefore = PluginHeap::liveBytes();
    {
        // The GDI count must see a leak of the kind it looks for.
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        EXPECT_EQ(liveGdiObjects(), gdiBefore + 1) << "the GDI count works on this system";
        DeleteObject(brush);
    }
    plugin->open(host->get());
    EXPECT_GT(PluginHeap::liveBytes(), heapBefore) << "the heap count sees the editor's allocations";
    plugin->close();
    constexpr int32_t kCycles = 1000;
    for (int32_t i = 0; i < kCycles; ++i)
        cycle();
    const int64_t heapGrowth = PluginHeap::liveBytes() - heapBefore;
    // Under parallel load Wine now and then makes an object or two of its own;
    // a leak of the editor's would add one or more per cycle, a thousand here.
    EXPECT_LE(liveGdiObjects() - gdiBefore, 3);
    EXPECT_EQ(threadWindowCount(), windowsBefore);
    EXPECT_EQ(childWindowCount(host->get()), 0);
    EXPECT_EQ(heapGrowth, 0) << "bytes the plug-in took from the heap and kept";
    std::printf("%d cycles: GDI objects %d -> %d, windows %d -> %d, plug-in heap %lld -> %lld bytes\n", kCycles,
                gdiBefore, liveGdiObjects(), windowsBefore, threadWindowCount(), static_cast<long long>(heapBefore),
                static_cast<long long>(PluginHeap::liveBytes()));
}

} // namespace
