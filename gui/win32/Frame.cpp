// The Frame's window on Windows: a child window of the toolkit's class, its
// device contexts, the cursor and the OLE drop target.
#include "gui/Frame.h"

#include "DisplayDC.h"
#include "DropTarget.h"
#include "MouseInput.h"
#include "WindowClass.h"
#include "gui/Canvas.h"
#include "module/ModuleInstance.h"

#include <new>

namespace {

LPCSTR systemCursorOf(CursorShape shape)
{
    switch (shape) {
    case cursorWait:
        return IDC_WAIT;
    case cursorResizeLeftRight:
        return IDC_SIZEWE;
    case cursorResizeUpDown:
        return IDC_SIZENS;
    case cursorMove:
        return IDC_SIZEALL;
    case cursorResizeNeSw:
        return IDC_SIZENESW;
    case cursorResizeNwSe:
        return IDC_SIZENWSE;
    default:
        return nullptr;
    }
}

} // namespace

Frame::~Frame()
{
    setCursorShape(cursorNormal);
    setDropEnabled(false);
    removeAllViews(true);
    background.reset();
    if (window) {
        // Unhooked first, so the window procedure no longer finds this Frame.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
        window = nullptr;
    }
    if (native.classRegistered) {
        native.classRegistered = false;
        unregisterWindowClass();
    }
}

bool Frame::createWindow(HWND parent)
{
    if (!parent || window)
        return false;
    registerWindowClass();
    native.classRegistered = true;
    window = CreateWindowExA(0, windowClassName(), "Window", WS_CHILD | WS_VISIBLE, 0, 0, size.width(), size.height(),
                             parent, nullptr, moduleInstance, nullptr);
    if (!window) {
        // Nothing to undo later for a window that never existed.
        native.classRegistered = false;
        unregisterWindowClass();
        return false;
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    setDropEnabled(true);
    return true;
}

void Frame::windowDestroyed()
{
    windowAlive = false;
    parentWindow = nullptr;
    // The registration must go while the window still exists, or OLE keeps the
    // target (and its pointer to us) for good.
    setDropEnabled(false);
    window = nullptr;
}

bool Frame::wheelTurned(Canvas*, Point&, float distance)
{
    View* view = getViewUnderMouse();
    if (!view || !window)
        return false;
    DisplayDC windowDC(window);
    Canvas canvas(this, windowDC.get(), window);
    Point where;
    getMousePosition(where);
    return view->wheelTurned(&canvas, where, distance);
}

void Frame::redrawNow(View* view)
{
    if (!window)
        return;
    DisplayDC windowDC(window);
    Canvas canvas(this, windowDC.get(), window);
    if (view && containsView(view))
        view->draw(&canvas);
    else
        draw(&canvas);
}

void Frame::redrawDirtyViews()
{
    if (!windowAlive || awaitingFirstPaint || !window || !hasDirtyView())
        return;
    DisplayDC windowDC(window);
    Canvas canvas(this, windowDC.get(), window);
    redrawIfDirty(&canvas);
}

bool Frame::getMousePosition(Point& out)
{
    POINT cursor{};
    MouseInput::cursorPosition(cursor);
    out = Point{static_cast<int32_t>(cursor.x), static_cast<int32_t>(cursor.y)};
    RECT bounds;
    if (window && GetWindowRect(window, &bounds)) {
        out.x -= bounds.left;
        out.y -= bounds.top;
    }
    return true;
}

void Frame::setCursorShape(CursorShape shape)
{
    if (!native.savedCursor)
        native.savedCursor = GetCursor();
    if (shape == cursorNormal) {
        SetCursor(native.savedCursor);
        return;
    }
    if (LPCSTR id = systemCursorOf(shape))
        SetCursor(LoadCursorA(nullptr, id));
}

bool Frame::setDropEnabled(bool on)
{
    if (on == dropEnabled)
        return true;
    if (!window)
        return false;
    if (on) {
        DropTarget* target = new (std::nothrow) DropTarget(this);
        if (!target)
            return false;
        target->AddRef();
        if (FAILED(RegisterDragDrop(window, target))) {
            // OLE not initialised on this thread, or the window taken: no drops.
            target->Release();
            return true;
        }
        native.dropTarget = target;
    } else {
        // Cut off first: a drag in progress may still hold the target after this.
        native.dropTarget->detach();
        RevokeDragDrop(window);
        native.dropTarget->Release();
        native.dropTarget = nullptr;
    }
    dropEnabled = on;
    return true;
}

// The host's message loop brings every message to the window procedure.
void Frame::dispatchEvents() {}
