// The Frame's window on X11: a child of the host's window on a Display
// connection of the editor's own, read in dispatchEvents from the host's idle.
// Presses reach the views as on Windows; a drag goes on through the moves and
// the release that follow, so the host's thread is never held.
#include "gui/Frame.h"

#include "PointerState.h"
#include "XLibrary.h"
#include "gui/Canvas.h"

#include <X11/cursorfont.h>

namespace {

unsigned int cursorGlyphOf(CursorShape shape)
{
    switch (shape) {
    case cursorWait:
        return XC_watch;
    case cursorResizeLeftRight:
        return XC_sb_h_double_arrow;
    case cursorResizeUpDown:
        return XC_sb_v_double_arrow;
    case cursorMove:
        return XC_fleur;
    case cursorResizeNeSw:
        return XC_bottom_left_corner;
    case cursorResizeNwSe:
        return XC_bottom_right_corner;
    default:
        return XC_left_ptr;
    }
}

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            StructureNotifyMask;

// One window canvas for one input event: its buttons and position are what the
// views poll.
struct EventCanvas {
    Canvas canvas;
    EventCanvas(Frame* frame, int32_t buttons, Point where)
        : canvas(frame, &frame->getNative().target, frame->getWindow())
    {
        canvas.getNative().eventButtons = buttons;
        canvas.getNative().eventPosition = where;
    }
};

// While it lives, X errors on the editor's own Display are noted instead of
// reaching the process's handler, whose default ends the host. Errors of any
// other Display go on to the handler that was there. The handler is the
// process's, so the trap is held only around the few requests that can fail
// on a window the host hands us.
class ErrorTrap {
public:
    ErrorTrap(const XLibrary& x, Display* display) : x(x)
    {
        trapped = display;
        failed = false;
        previous = x.XSetErrorHandler(note);
    }
    ~ErrorTrap()
    {
        x.XSetErrorHandler(previous);
        trapped = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Waits for the server's answers, then tells whether any was an error.
    bool failedAfterSync(Display* display) const
    {
        x.XSync(display, False);
        return failed;
    }

private:
    static int note(Display* display, XErrorEvent* error)
    {
        if (display == trapped) {
            failed = true;
            return 0;
        }
        return previous ? previous(display, error) : 0;
    }

    const XLibrary& x;
    static inline Display* trapped = nullptr;
    static inline bool failed = false;
    static inline XErrorHandler previous = nullptr;
};

unsigned int clampedSide(int32_t side) { return side < 1 ? 1u : side > 16000 ? 16000u : static_cast<unsigned>(side); }

} // namespace

Frame::~Frame()
{
    setCursorShape(cursorNormal);
    // A drag that the window's close cuts short still ends its gesture.
    if (View* dragged = dragView) {
        dragView = nullptr;
        Point nowhere;
        dragged->trackMouse(nullptr, nowhere, 0);
    }
    removeAllViews(true);
    background.reset();
    // Closing the connection takes the window, the cursors and whatever else the
    // server holds for it, and cannot fail on a window that the host destroyed.
    if (native.display)
        if (const XLibrary* x = xlib())
            x->XCloseDisplay(native.display);
    native = FrameNative();
    window = 0;
}

bool Frame::createWindow(NativeWindow parent)
{
    const XLibrary* x = xlib();
    if (!parent || window || !x)
        return false;
    Display* display = x->XOpenDisplay(nullptr);
    if (!display)
        return false;
    // A parent that is no window (or gone) makes no editor, rather than an X error.
    XWindowAttributes parentAttributes{};
    Window made = 0;
    {
        ErrorTrap trap(*x, display);
        const bool known = x->XGetWindowAttributes(display, parent, &parentAttributes) &&
                           !trap.failedAfterSync(display);
        if (known) {
            XSetWindowAttributes attributes{};
            attributes.event_mask = kEventMask;
            attributes.border_pixel = 0;
            attributes.colormap = parentAttributes.colormap;
            made = x->XCreateWindow(display, parent, 0, 0, clampedSide(size.width()), clampedSide(size.height()), 0,
                                    parentAttributes.depth, InputOutput, parentAttributes.visual,
                                    CWEventMask | CWBorderPixel | CWColormap, &attributes);
            if (trap.failedAfterSync(display))
                made = 0;
        }
    }
    if (!made) {
        x->XCloseDisplay(display);
        return false;
    }
    const unsigned int width = clampedSide(size.width()), height = clampedSide(size.height());
    // The editor's size is fixed: hosts that read the hints make no room for resizing.
    XSizeHints hints{};
    hints.flags = PSize | PMinSize | PMaxSize;
    hints.width = hints.min_width = hints.max_width = static_cast<int>(width);
    hints.height = hints.min_height = hints.max_height = static_cast<int>(height);
    x->XSetWMNormalHints(display, made, &hints);
    native.arrowCursor = x->XCreateFontCursor(display, XC_left_ptr);
    native.linkCursor = x->XCreateFontCursor(display, XC_hand2);
    x->XDefineCursor(display, made, native.arrowCursor);
    x->XMapWindow(display, made);
    // The window exists on the server before the host learns its id: hosts ask
    // for its attributes at once.
    x->XSync(display, False);
    native.display = display;
    native.target = DrawTarget{display, made, parentAttributes.visual, parentAttributes.colormap,
                               parentAttributes.depth};
    window = made;
    return true;
}

void Frame::windowDestroyed()
{
    windowAlive = false;
    parentWindow = 0;
    window = 0;
}

bool Frame::wheelTurned(Canvas*, Point&, float distance)
{
    View* view = getViewUnderMouse();
    if (!view || !window)
        return false;
    Canvas canvas(this, &native.target, window);
    Point where;
    getMousePosition(where);
    return view->wheelTurned(&canvas, where, distance);
}

void Frame::redrawNow(View* view)
{
    const XLibrary* x = xlib();
    if (!window || !x)
        return;
    {
        Canvas canvas(this, &native.target, window);
        if (view && containsView(view))
            view->draw(&canvas);
        else
            draw(&canvas);
    }
    x->XFlush(native.display);
}

void Frame::redrawDirtyViews()
{
    const XLibrary* x = xlib();
    if (!windowAlive || awaitingFirstPaint || !window || !x || !hasDirtyView())
        return;
    {
        Canvas canvas(this, &native.target, window);
        redrawIfDirty(&canvas);
    }
    x->XFlush(native.display);
}

bool Frame::getMousePosition(Point& out)
{
    const XLibrary* x = xlib();
    if (!window || !x)
        return true;
    Window root, child;
    int rootX, rootY, windowX, windowY;
    unsigned int state;
    if (x->XQueryPointer(native.display, window, &root, &child, &rootX, &rootY, &windowX, &windowY, &state))
        out = Point{windowX, windowY};
    return true;
}

void Frame::setCursorShape(CursorShape shape)
{
    const XLibrary* x = xlib();
    if (!window || !x || shape < cursorNormal || shape > cursorResizeNwSe)
        return;
    Cursor chosen = native.arrowCursor;
    if (shape != cursorNormal)
        chosen = x->XCreateFontCursor(native.display, cursorGlyphOf(shape));
    x->XDefineCursor(native.display, window, chosen);
    if (native.shapeCursor)
        x->XFreeCursor(native.display, native.shapeCursor);
    native.shapeCursor = shape == cursorNormal ? 0 : chosen;
    native.overLink = false;
}

// Dropping files and text from the desktop is Windows only.
bool Frame::setDropEnabled(bool on)
{
    if (on == dropEnabled)
        return true;
    return false;
}

// The hand over a link, the arrow elsewhere; a shape set with setCursorShape stays.
void Frame::pointLinks(Point where)
{
    const XLibrary* x = xlib();
    if (!x || native.shapeCursor)
        return;
    bool overLink = false;
    for (int32_t i = viewCount - 1; i >= 0; --i)
        if (views[i]->isMouseEnabled() && views[i]->getSize().contains(where)) {
            overLink = views[i]->isLink();
            break;
        }
    if (overLink == native.overLink)
        return;
    native.overLink = overLink;
    x->XDefineCursor(native.display, window, overLink ? native.linkCursor : native.arrowCursor);
}

void Frame::dispatchEvents()
{
    const XLibrary* x = xlib();
    if (!native.display || !x)
        return;
    while (x->XPending(native.display) > 0) {
        XEvent event;
        x->XNextEvent(native.display, &event);
        if (!window || event.xany.window != window)
            continue;
        switch (event.type) {
        case Expose:
            // A paint draws everything once the last piece of the exposure has come.
            if (event.xexpose.count == 0 && windowAlive) {
                Canvas canvas(this, &native.target, window);
                draw(&canvas);
            }
            break;
        case ButtonPress: {
            Point where{event.xbutton.x, event.xbutton.y};
            const int32_t held = buttonsFromState(event.xbutton.state);
            if (const int32_t bit = buttonBit(event.xbutton.button)) {
                EventCanvas pressed(this, held | bit, where);
                mouseDown(&pressed.canvas, where);
            } else if (event.xbutton.button == Button4 || event.xbutton.button == Button5) {
                View* view = nullptr;
                for (int32_t i = viewCount - 1; i >= 0 && !view; --i)
                    if (views[i]->getSize().contains(where))
                        view = views[i];
                if (view) {
                    EventCanvas turned(this, held, where);
                    view->wheelTurned(&turned.canvas, where, event.xbutton.button == Button4 ? 1.0f : -1.0f);
                }
            }
            break;
        }
        case ButtonRelease:
        case MotionNotify: {
            if (!dragView) {
                if (event.type == MotionNotify)
                    pointLinks(Point{event.xmotion.x, event.xmotion.y});
                break;
            }
            const bool release = event.type == ButtonRelease;
            Point where = release ? Point{event.xbutton.x, event.xbutton.y} : Point{event.xmotion.x, event.xmotion.y};
            int32_t buttons = buttonsFromState(release ? event.xbutton.state : event.xmotion.state);
            if (release)
                buttons &= ~buttonBit(event.xbutton.button);
            EventCanvas moved(this, buttons, where);
            View* dragged = dragView;
            if (!dragged->trackMouse(&moved.canvas, where, buttons) && dragView == dragged)
                dragView = nullptr;
            break;
        }
        case DestroyNotify:
            windowDestroyed();
            break;
        default:
            break;
        }
    }
}
