/*
 * Creates the parent window and waits for its MapNotify, so that a true ParentWindow is already
 * mapped when an editor is opened in it. The free function viewable() asks the server about any
 * window, including one that may already be gone.
 */
#include "ParentWindow.h"

#include "XConnection.h"

#include <X11/Xutil.h>

namespace {

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

ParentWindow::ParentWindow(const XConnection& x, int left, int top, int width, int height)
    : display(x.get()),
      x0(left),
      y0(top)
{
    if (!display)
        return;
    XSetWindowAttributes attributes{};
    // No window manager runs under Xvfb: the window stays where it is put.
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    // Selected at creation, before the map request, or the MapNotify awaited below could be
    // missed.
    attributes.event_mask = StructureNotifyMask | SubstructureNotifyMask;
    window = XCreateWindow(display, x.root(), left, top, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                           &attributes);
    XStoreName(display, window, "fw-x11host");
    XMapRaised(display, window);
    XSync(display, False);
    XEvent event;
    mapped = x.waitUntil([&] { return XCheckTypedWindowEvent(display, window, MapNotify, &event) == True; }, nullptr,
                         10000);
}

ParentWindow::~ParentWindow()
{
    if (display && window) {
        // This also destroys every window still inside, so an editor should be closed before its
        // parent goes.
        XDestroyWindow(display, window);
        XSync(display, False);
    }
}

std::vector<Window> ParentWindow::children() const
{
    std::vector<Window> out;
    Window root = 0, parent = 0, *list = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &list, &count)) {
        out.assign(list, list + count);
        if (list)
            XFree(list);
    }
    return out;
}

bool viewable(Display* display, Window w, int* width, int* height)
{
    // Flushes out earlier errors while the previous handler still receives them. The second XSync
    // does the same for this query's errors, before that handler returns.
    XSync(display, False);
    auto previous = XSetErrorHandler(ignoreErrors);
    XWindowAttributes attributes{};
    const Status ok = XGetWindowAttributes(display, w, &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!ok)
        return false;
    // The size is filled in for an unmapped window too, although the result is then false.
    if (width)
        *width = attributes.width;
    if (height)
        *height = attributes.height;
    return attributes.map_state == IsViewable;
}
