// The window a host gives an editor: a visible top-level window whose client
// area has the editor's size. The editor puts its own child window into it.
// flickhost's editor command and editor checks use it, and so do the tests.
// GUI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct HostWindowStyle {
    const char* title = "flickhost";
    // Above every other window, so that real mouse input lands on it.
    bool topMost = false;
    // The host never paints over the editor's child window, as many hosts do.
    bool clipChildren = false;
    // Shown without being activated, so that it takes the focus from nothing.
    bool passive = false;
};

class HostWindow {
public:
    // (x, y) is the window's screen position; the client area gets the given size.
    HostWindow(int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight, HostWindowStyle style = {});
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND get() const { return window; }
    explicit operator bool() const { return window != nullptr; }
    // Why there is no window: the error code and whether DISPLAY is set; "" when there is one.
    std::string failure() const;
    DWORD creationError() const { return error; }

    // Children, grandchildren and so on: what an editor left in the window.
    long descendants() const;
    void resizeClient(int32_t clientWidth, int32_t clientHeight);
    // What a host does with its window, possibly before it closes the editor.
    void destroy();
    // Brings it to the front with the keyboard focus, which Wine needs before
    // sent modifier keys stick.
    void activate() const;

    // Dispatches every message waiting for this thread's windows.
    static void pump();

private:
    HWND window = nullptr;
    DWORD style = 0;
    DWORD error = 0;
};
