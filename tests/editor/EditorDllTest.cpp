// The real DLLs' editor, opened by the dispatcher in a host window under Xvfb:
// what it reports, what it draws where, and how it follows the host.
#include "EditorScreen.h"
#include "ImportPatch.h"
#include "PluginEditor.h"
#include "PluginHeap.h"
#include "fixtures/win/LiveResources.h"
#include "tools/flickhost/probes/GuiResourceCounter.h"
#include "tools/flickhost/window/HostWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// Out of the way of the input tests' window at (100, 100).
constexpr int32_t kHostX = 760;
constexpr int32_t kHostY = 160;

// Holds a loaded plug-in, the pictures decoded from that same module and a window to open the
// editor in. The tests compare the whole editor with an image composed from those pictures.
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
        // The plug-in goes first, because an editor still open is a child of the host's window.
        plugin.reset();
        host.reset();
    }

    // As hosts do it: open, let the first paint through, then idle.
    HWND openAndShow()
    {
        // An EXPECT, because an ASSERT can't be used in a function that returns a value. Callers
        // check the window they get.
        EXPECT_TRUE(plugin->open(host->get()));
        HostWindow::pump();
        // Sends the paint message that is still waiting, so the pixels are there before a test
        // grabs them.
        UpdateWindow(host->get());
        plugin->idle();
        return PluginEditor::editorWindow(host->get());
    }
    // Every pixel, the display texts included.
    void expectScreen(HWND editor, const EditorState& state, const DisplayTexts& texts)
    {
        // An empty text means no difference, so a failing test prints what the comparison found.
        EXPECT_EQ(differenceIn(grabEditor(editor), expectedEditor(*pictures, state, texts), Rect{0, 0, 417, 403}), "")
            << "with the texts \"" << texts.leap << "\" and \"" << texts.polarize << "\"";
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
    // The two builds' values differ in a single bit, 8, which the stereo build has and the mono
    // build lacks.
    EXPECT_EQ(plugin.aeffect()->flags, GetParam().flags);
    // Asked before any window exists, as a host needs the size to make its own window. A later
    // test covers the other order, open first and ask afterwards.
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
    // A client rectangle starts at (0, 0), so right and bottom are the width and height.
    EXPECT_EQ(client.right, 417);
    EXPECT_EQ(client.bottom, 403);
    EXPECT_EQ(plugin->rect().right, 417);
}

// The parameters are set before the window opens, so every control starts
// away from its resting image and its drawn pixels show where it is.
TEST_F(EditorDll, OpenDrawsTheBackgroundAndEveryControlAtItsRectangle)
{
    const struct {
        EditorState state;
        DisplayTexts texts;
    } cases[] = {
        {{0.0f, 0.5f, 0.0f}, {"1 sample", "500 %"}}, // the effect's own defaults
        {{1.0f, 0.25f, 1.0f}, {"81 samples", "250 %"}}, // full leap bar, low polarize bar, implode on
        {{0.8f, 0.0f, 0.7f}, {"58 samples", "0 %"}}, // 0.7 is "on" for the effect, but off for a two-state button
        {{0.5f, 0.7f, 0.0f}, {"29 samples", "699 %"}}, // the float nearest 0.7 lies just below it
        {{0.79f, 0.9f, 0.0f}, {"57 samples", "899 %"}}, // the same ink box as 58 samples
    };
    // The window is opened afresh in each round, after the values are set. What it shows therefore
    // comes from the stored parameters and not from a redraw of a control that was already there.
    for (const auto& c : cases) {
        const EditorState& s = c.state;
        SCOPED_TRACE("leap " + std::to_string(s.leap) + " polarize " + std::to_string(s.polarize) + " implode " +
                     std::to_string(s.implode));
        plugin->setParameter(0, s.leap);
        plugin->setParameter(1, s.polarize);
        plugin->setParameter(2, s.implode);
        expectScreen(openAndShow(), s, c.texts);
        plugin->close();
        // The host window is used again in the next round, so the old editor must be gone or it
        // would be found in place of the new one.
        EXPECT_EQ(PluginEditor::editorWindow(host->get()), nullptr);
    }
}

TEST_F(EditorDll, HostParameterChangesShowAtTheNextIdle)
{
    HWND editor = openAndShow();
    EditorState s;
    const DisplayTexts defaults{"1 sample", "500 %"};
    // Makes sure of the starting picture, so the unchanged screen after the three calls below
    // means something.
    expectScreen(editor, s, defaults);
    plugin->setParameter(0, 0.8f);
    plugin->setParameter(1, 0.1f);
    plugin->setParameter(2, 1.0f);
    // Stored, not drawn: the window still shows the old values.
    expectScreen(editor, s, defaults);
    plugin->idle();
    s = EditorState{0.8f, 0.1f, 1.0f};
    // 0.1f lies just above 0.1, so a thousand times it reads 100 even when cut off, while 0.7f
    // lies just below 0.7 and reads 699.
    const DisplayTexts changed{"58 samples", "100 %"};
    expectScreen(editor, s, changed);
    // One value alone changes this time; the other two controls and both texts must keep what they
    // show.
    plugin->setParameter(2, 0.0f);
    plugin->idle();
    s.implode = 0.0f;
    expectScreen(editor, s, changed);
}

TEST_F(EditorDll, ParametersOutsideTheThreeChangeNothing)
{
    HWND editor = openAndShow();
    // Compares with the screen as it was rather than with a composed image, since nothing at all
    // may change for an index the effect doesn't have.
    const PixelReader before = grabEditor(editor);
    for (VstInt32 index : {3, -1, 132}) {
        plugin->setParameter(index, 0.9f);
        plugin->idle();
    }
    EXPECT_EQ(grabEditor(editor).firstDifference(before), "");
    // The host must not be told of an edit either.
    EXPECT_EQ(RecordingHost::edits().size(), 0u);
}

TEST_F(EditorDll, ValuesSetWhileClosedShowOnTheNextOpen)
{
    openAndShow();
    plugin->close();
    plugin->setParameter(0, 1.0f);
    plugin->setParameter(1, 0.0f);
    // An idle with no window open must do no harm and must not lose the two values waiting to be
    // shown.
    plugin->idle();
    expectScreen(openAndShow(), EditorState{1.0f, 0.0f, 0.0f}, DisplayTexts{"81 samples", "0 %"});
}

TEST_F(EditorDll, ASecondOpenClosesTheFirstWindow)
{
    // Opened on a window of its own, slightly shifted, so that the old and the new editor can be
    // told apart by their parent.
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
    expectScreen(editor, EditorState{}, DisplayTexts{"1 sample", "500 %"});
    // The second host window is a local and is destroyed when the test ends, before TearDown, so
    // the editor has to be closed here.
    plugin->close();
}

TEST_F(EditorDll, OpenWithoutAParentWindowMakesNoWindowAndIdlesHarmlessly)
{
    // The open reports success although no window comes of it. The calls that follow must cope
    // with that, including a close repeated on an editor already closed.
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
    // The name has to be read now, as the window can't be asked once it is gone. It is needed
    // below to look the class up.
    GetClassNameA(editor, className, sizeof className);
    plugin->closeEffect();
    HostWindow::pump();
    EXPECT_FALSE(IsWindow(editor));
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    // The lookup has to fail: a class left registered would outlive the effect and keep pointing
    // at a window procedure inside the DLL.
    EXPECT_FALSE(GetClassInfoExA(plugin->module(), className, &info)) << className;
}

// ---------------------------------------------------------------- pictures and leaks

std::map<int32_t, int32_t> pictureLoads;

// Stands in for the DLL's LoadBitmapA and counts the loads by picture number before passing them
// on. A name given as text isn't a number and goes through uncounted. The real function is reached
// through this program's own import, so the call doesn't come back here.
HBITMAP WINAPI countingLoadBitmap(HINSTANCE instance, LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        ++pictureLoads[static_cast<int32_t>(reinterpret_cast<UINT_PTR>(name))];
    return LoadBitmapA(instance, name);
}

// Watches what the plug-in takes and gives back. The three watchers hook one particular module, so
// they are set up as soon as it is loaded and taken off before it goes.
class EditorResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The map is shared by all tests in this program, so counts from an earlier one have to go
        // before the DLL loads its first picture.
        pictureLoads.clear();
        // The callback gets the module before the effect is made. Set up any later, the counters
        // would not see the background picture that loads along with the effect.
        plugin = std::make_unique<PluginEditor>("flickwise_stereo.dll", [this](HMODULE m) {
            patch = std::make_unique<ImportPatch>(m, "user32.dll", "LoadBitmapA",
                                                  reinterpret_cast<void*>(&countingLoadBitmap));
            heap = std::make_unique<PluginHeap>(m);
            gdi = std::make_unique<GuiResourceCounter>(m);
        });
        ASSERT_TRUE(*plugin);
        // These checks make sure the hooks took hold. Without them, a count that stays at zero
        // could mean that nothing was watched.
        ASSERT_TRUE(patch && *patch) << "the DLL loads its pictures with LoadBitmapA";
        ASSERT_TRUE(heap && heap->complete()) << "the DLL takes its memory through msvcrt";
        ASSERT_TRUE(gdi && gdi->watchedFunctions() > 0) << "the DLL's GDI imports are counted";
        host = std::make_unique<HostWindow>(kHostX, kHostY, 417, 403);
        ASSERT_TRUE(*host) << host->failure();
    }
    void TearDown() override
    {
        // The effect closes while the watchers are still in place, so what it frees passes through
        // them. They are then removed while the module is still loaded, and the plug-in follows.
        plugin->closeEffect();
        gdi.reset();
        heap.reset();
        patch.reset();
        plugin.reset();
        host.reset();
    }
    // One full life of the editor, with a parameter change and an idle so that the redraw of a
    // control takes part as well. The last pump clears messages left over from the closing.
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
    std::unique_ptr<GuiResourceCounter> gdi;
    std::unique_ptr<HostWindow> host;
};

TEST_F(EditorResources, OpenCloseOpenLoadsTheControlPicturesTwiceAndTheBackgroundOnce)
{
    EXPECT_EQ(pictureLoads[128], 1) << "with the effect";
    cycle();
    plugin->open(host->get());
    HostWindow::pump();
    // One whole cycle and a second open: the four control pictures load with each window, the
    // background with the effect alone. Comparing the whole map also catches a picture that
    // shouldn't be loaded at all.
    const std::map<int32_t, int32_t> expected{{128, 1}, {129, 2}, {130, 2}, {131, 2}, {132, 2}};
    EXPECT_EQ(pictureLoads, expected);
    plugin->close();
}

TEST_F(EditorResources, AThousandOpenCloseCyclesLeakNoGdiObjectWindowOrMemory)
{
    for (int32_t i = 0; i < 20; ++i)
        cycle(); // warms up Wine's own caches (fonts, DCs)
    // Taken with the editor closed, as are the figures at the end, so what an open window holds is
    // in neither of them.
    const GuiResourceCounter::Counts before = gdi->now();
    const int32_t windowsBefore = threadWindowCount();
    const int64_t heapBefore = PluginHeap::liveBytes();
    // An extra open proves that the counters react. Without it, the zero growth expected below
    // would also be met by a counter that sees nothing.
    plugin->open(host->get());
    EXPECT_GT(PluginHeap::liveBytes(), heapBefore) << "the heap count sees the editor's allocations";
    EXPECT_GT(gdi->now().pluginGdiObjects, before.pluginGdiObjects) << "the GDI count sees the control pictures";
    plugin->close();
    constexpr int32_t kCycles = 1000;
    for (int32_t i = 0; i < kCycles; ++i)
        cycle();
    // Equality is asked for and not a small margin: one byte kept per cycle would show up here as
    // 1000.
    const int64_t heapGrowth = PluginHeap::liveBytes() - heapBefore;
    // Exact: the DLL's own GDI calls are counted, not Wine's table, so one
    // object kept on a rare path shows.
    const GuiResourceCounter::Counts after = gdi->now();
    EXPECT_EQ(after.pluginGdiObjects, before.pluginGdiObjects) << "GDI objects the plug-in made and kept";
    EXPECT_EQ(after.pluginDcs, before.pluginDcs) << "window DCs the plug-in took and kept";
    EXPECT_EQ(threadWindowCount(), windowsBefore);
    // The windows of this thread are counted above; this one looks inside the host, where no
    // editor may be left behind.
    EXPECT_EQ(childWindowCount(host->get()), 0);
    EXPECT_EQ(heapGrowth, 0) << "bytes the plug-in took from the heap and kept";
    std::printf("%d cycles: plug-in GDI objects %ld -> %ld, window DCs %ld -> %ld, windows %d -> %d, plug-in heap "
                "%lld -> %lld bytes\n",
                kCycles, before.pluginGdiObjects, after.pluginGdiObjects, before.pluginDcs, after.pluginDcs,
                windowsBefore, threadWindowCount(), static_cast<long long>(heapBefore),
                static_cast<long long>(PluginHeap::liveBytes()));
}

} // namespace
