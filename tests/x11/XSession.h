// The tests' own connection to the X server that scripts/test-x11.sh starts: a
// host window for editors to live in, pixels read back with XGetImage, and
// real input through XTest.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Xlib's own names, without its macros (None, Bool, CursorShape), which clash
// with gtest's and the toolkit's.
typedef struct _XDisplay Display;
using Window = unsigned long;

class XSession {
public:
    XSession();
    ~XSession();

    Display* display() const { return connection; }
    // A mapped top-level window at the screen's corner, like a host's plug-in window.
    Window parent() const { return host; }

    // 0x00RRGGBB of each pixel of a window's area, rows top-down.
    std::vector<uint32_t> grab(Window window, int x, int y, int width, int height);
    uint32_t pixel(Window window, int x, int y);
    void fill(Window window, int x, int y, int width, int height, uint32_t rgb);

    // Real input, in the host window's coordinates (it sits at the screen's origin).
    void moveTo(int x, int y);
    void press(unsigned int button);
    void release(unsigned int button);
    void holdKey(unsigned long keysym, bool down);

    // Calls pump until done() holds or five seconds pass; false on time-out.
    static bool waitFor(const std::function<void()>& pump, const std::function<bool()>& done);

private:
    Display* connection;
    Window host;
};
