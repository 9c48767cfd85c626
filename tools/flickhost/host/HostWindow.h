// The window a host gives an editor: a visible top-level window whose client
// area has the editor's size. The editor puts its own child window into it.
// GUI thread only.
#pragma once

#include <windows.h>

class HostWindow {
public:
    HostWindow(int clientWidth, int clientHeight, const char* title = "flickhost");
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND handle() const { return window; }
    // Children, grandchildren and so on: what an editor left in the window.
    long descendants() const;
    void resizeClient(int clientWidth, int clientHeight);

    // Dispatches every message waiting for this thread's windows.
    static void pumpMessages();

private:
    HWND window = nullptr;
};
