#include "XConnection.h"

#include <poll.h>
#include <time.h>

long long nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

XConnection::XConnection() : display(XOpenDisplay(nullptr)) {}

XConnection::~XConnection()
{
    if (display)
        XCloseDisplay(display);
}

Window XConnection::root() const { return DefaultRootWindow(display); }

void XConnection::drain() const
{
    XSync(display, False);
    while (XPending(display)) {
        XEvent ignored;
        XNextEvent(display, &ignored);
    }
}

bool XConnection::waitUntil(const std::function<bool()>& done, const std::function<void()>& step, int deadlineMs) const
{
    const long long end = nowMs() + deadlineMs;
    for (;;) {
        if (step)
            step();
        XSync(display, False);
        if (done())
            return true;
        // What done() did not look for is no use to the host.
        drain();
        if (nowMs() >= end)
            return false;
        // The editor's own connection is another process's business: a short
        // poll on ours lets it run, as a host's idle timer does.
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 5);
    }
}
