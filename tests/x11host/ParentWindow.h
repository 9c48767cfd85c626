// The window a host gives an editor as its parent: top-level, at a fixed place
// on the screen, mapped and on the server before anything is opened in it.
#pragma once

#include <X11/Xlib.h>

#include <vector>

class XConnection;

class ParentWindow {
public:
    ParentWindow(const XConnection& x, int left, int top, int width, int height);
    ~ParentWindow();
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;

    explicit operator bool() const { return window != 0 && mapped; }
    Window get() const { return window; }
    int left() const { return x0; }
    int top() const { return y0; }
    // The windows that others made inside this one.
    std::vector<Window> children() const;

private:
    Display* display;
    Window window = 0;
    int x0, y0;
    bool mapped = false;
};

// True when the window exists and is viewable, with its size.
bool viewable(Display* display, Window w, int* width = nullptr, int* height = nullptr);
