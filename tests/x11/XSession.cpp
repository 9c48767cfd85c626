/*
 * Opens a connection to the X server with one mapped host window, and offers pixel reads, fills
 * and simulated input on it. The constructor returns only once the window is mapped. The drawing
 * and input calls end in XSync, so the server has processed the request when they return; that
 * says nothing about requests other connections still hold in their buffers.
 */
#include "XSession.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/Xutil.h>

#include <chrono>
#include <stdexcept>
#include <thread>

XSession::XSession() : connection(XOpenDisplay(nullptr)), host(0)
{
    if (!connection)
        throw std::runtime_error("no X server: run the tests through scripts/test-x11.sh");
    const int screen = DefaultScreen(connection);
    host = XCreateSimpleWindow(connection, RootWindow(connection, screen), 0, 0, 417, 403, 0, 0,
                               WhitePixel(connection, screen));
    // Must come before the map request: without it no MapNotify would be delivered and the loop
    // below would wait forever.
    XSelectInput(connection, host, StructureNotifyMask);
    XMapWindow(connection, host);
    XEvent event;
    do
        XNextEvent(connection, &event);
    while (event.type != MapNotify);
    XSync(connection, False);
}

XSession::~XSession()
{
    XDestroyWindow(connection, host);
    XCloseDisplay(connection);
}

std::vector<uint32_t> XSession::grab(Window window, int x, int y, int width, int height)
{
    XSync(connection, False);
    std::vector<uint32_t> out;
    XImage* image = XGetImage(connection, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return out;
    out.reserve(static_cast<size_t>(width) * height);
    // Row by row from the top, so pixel (col, row) is at row * width + col. The mask drops
    // whatever lies above the 24 colour bits.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            out.push_back(static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xffffff);
    XDestroyImage(image);
    return out;
}

// A failed read leaves the vector empty, and at(0) then throws instead of returning a made-up
// colour.
uint32_t XSession::pixel(Window window, int x, int y) { return grab(window, x, y, 1, 1).at(0); }

void XSession::fill(Window window, int x, int y, int width, int height, uint32_t rgb)
{
    GC gc = XCreateGC(connection, window, 0, nullptr);
    XSetForeground(connection, gc, rgb);
    XFillRectangle(connection, window, gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFreeGC(connection, gc);
    XSync(connection, False);
}

void XSession::moveTo(int x, int y)
{
    XTestFakeMotionEvent(connection, DefaultScreen(connection), x, y, 0);
    XSync(connection, False);
}

void XSession::press(unsigned int button)
{
    XTestFakeButtonEvent(connection, button, True, 0);
    XSync(connection, False);
}

void XSession::release(unsigned int button)
{
    XTestFakeButtonEvent(connection, button, False, 0);
    XSync(connection, False);
}

void XSession::holdKey(unsigned long keysym, bool down)
{
    XTestFakeKeyEvent(connection, XKeysymToKeycode(connection, keysym), down ? True : False, 0);
    XSync(connection, False);
}

bool XSession::waitFor(const std::function<void()>& pump, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested after each pump, so work done by the last pump still counts. The
    // deadline is checked only between rounds; a pump that blocks can overrun it.
    while (std::chrono::steady_clock::now() < deadline) {
        pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
