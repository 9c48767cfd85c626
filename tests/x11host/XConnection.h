// The host's own connection to the X server, and waiting on it with a
// deadline: tests wait for events, never for a fixed time.
#pragma once

#include <X11/Xlib.h>

#include <functional>

class XConnection {
public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    explicit operator bool() const { return display != nullptr; }
    Display* get() const { return display; }
    Window root() const;

    // Calls step (which may pump the editor) until done() holds or the deadline
    // passes; true when done() held. The host's own events are drained between.
    // Syncs, then drops the host's own events (its window's notifications),
    // which would otherwise pile up in Xlib's queue.
    void drain() const;
    bool waitUntil(const std::function<bool()>& done, const std::function<void()>& step, int deadlineMs) const;

private:
    Display* display;
};

// Milliseconds since some fixed point, for deadlines.
long long nowMs();
