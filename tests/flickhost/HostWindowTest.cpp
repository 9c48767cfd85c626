// The one host window that flickhost's editor command and checks, and the GUI
// tests, put editors into: a real top-level window under the display.
#include "tools/flickhost/window/HostWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pairs a style with the window bits it must produce. The expected values are written out
// separately, so the test does not derive them from the style it passes in.
struct Look {
    const char* name;
    HostWindowStyle style;
    bool topMost, clipChildren, activates;
};

// The last style flag and activates are opposites: only the passive row sets the flag, and only
// there is activates false.
const Look kLooks[] = {
    {"plain", {}, false, false, true},
    {"on top", {"on top", true, false, false}, true, false, true},
    {"clipping", {"clipping", false, true, false}, false, true, true},
    {"passive", {"passive", false, false, true}, false, false, false},
};

// Starts from a zeroed rectangle, so a failed GetClientRect gives 0 x 0 and the size checks fail.
SIZE clientSize(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return SIZE{client.right - client.left, client.bottom - client.top};
}

} // namespace

TEST(HostWindow, ShowsAClientAreaOfTheEditorsSizeInEachStyle)
{
    for (const Look& look : kLooks) {
        const HostWindow window(120, 90, 417, 403, look.style);
        ASSERT_TRUE(window) << look.name << ": " << window.failure();
        EXPECT_EQ(window.failure(), "");
        EXPECT_TRUE(IsWindowVisible(window.get())) << look.name;
        // The constructor's 417 x 403 must come out as the client area, without the frame and
        // title bar that the style adds outside it.
        const SIZE size = clientSize(window.get());
        EXPECT_EQ(size.cx, 417) << look.name;
        EXPECT_EQ(size.cy, 403) << look.name;
        char title[64] = {};
        GetWindowTextA(window.get(), title, sizeof title);
        EXPECT_EQ(std::string(title), look.style.title);
        const LONG_PTR extended = GetWindowLongPtrA(window.get(), GWL_EXSTYLE);
        EXPECT_EQ((extended & WS_EX_TOPMOST) != 0, look.topMost) << look.name;
        // Tested with == 0 because the bit means the reverse of activates: a window that activates
        // must lack WS_EX_NOACTIVATE.
        EXPECT_EQ((extended & WS_EX_NOACTIVATE) == 0, look.activates) << look.name;
        EXPECT_EQ((GetWindowLongPtrA(window.get(), GWL_STYLE) & WS_CLIPCHILDREN) != 0, look.clipChildren) << look.name;
    }
}

TEST(HostWindow, CountsWhatAnEditorLeftResizesAndCanBeDestroyedFirst)
{
    HostWindow window(120, 90, 300, 200);
    ASSERT_TRUE(window) << window.failure();
    EXPECT_EQ(window.descendants(), 0);
    // A plain STATIC control plays the editor. The next one is its child, not the host window's,
    // so a count of direct children would give 1 where 2 is expected.
    HWND editor = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, window.get(), nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, editor, nullptr,
                              GetModuleHandleA(nullptr), nullptr),
              nullptr);
    EXPECT_EQ(window.descendants(), 2) << "the editor's own children count too";

    window.resizeClient(417, 403);
    const SIZE size = clientSize(window.get());
    EXPECT_EQ(size.cx, 417);
    EXPECT_EQ(size.cy, 403);

    // Kept because get() returns null after destroy(), while IsWindow needs the old handle to show
    // that the window itself is gone.
    const HWND made = window.get();
    window.destroy();
    EXPECT_FALSE(window);
    EXPECT_EQ(window.get(), nullptr);
    EXPECT_FALSE(IsWindow(made));
    EXPECT_FALSE(IsWindow(editor)) << "the editor's window goes with it";
    EXPECT_EQ(window.descendants(), 0);
    window.destroy(); // and again, as the destructor does
}
