#include "Frame.h"

#include "Bitmap.h"
#include "Canvas.h"
#include "DisplayDC.h"
#include "DropTarget.h"
#include "MouseInput.h"
#include "WindowClass.h"
#include "controls/EditorBase.h"
#include "module/ModuleInstance.h"
#include "vst/AudioEffect.h"

#include <cstdint>
#include <limits>
#include <new>

namespace {

constexpr int32_t kViewListGrowth = 10;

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

Frame::Frame(const Rect& size, HWND parentWindow, EditorBase* editor)
    : View(size), editor(editor), parentWindow(parentWindow), background(), views(nullptr), viewCount(0),
      viewCapacity(0), awaitingFirstPaint(true), windowAlive(true), dropEnabled(false), window(nullptr),
      savedCursor(nullptr), dropTarget(nullptr), classRegistered(false)
{
    createWindow(parentWindow);
}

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
    if (classRegistered) {
        classRegistered = false;
        unregisterWindowClass();
    }
}

bool Frame::createWindow(HWND parent)
{
    if (!parent || window)
        return false;
    registerWindowClass();
    classRegistered = true;
    window = CreateWindowExA(0, windowClassName(), "Window", WS_CHILD | WS_VISIBLE, 0, 0, size.width(),
                             size.height(), parent, nullptr, moduleInstance, nullptr);
    if (!window) {
        // Nothing to undo later for a window that never existed.
        classRegistered = false;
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

void Frame::draw(Canvas* canvas)
{
    awaitingFirstPaint = false;
    if (background) {
        Rect whole{0, 0, background->getWidth(), background->getHeight()};
        background->draw(canvas, whole, Point{0, 0});
    }
    // A full draw shows everything but leaves each view due as it was.
    for (int32_t i = 0; i < viewCount; ++i) {
        View* view = views[i];
        bool wasDirty = view->isDirty();
        view->draw(canvas);
        view->setDirty(wasDirty);
    }
}

void Frame::mouseDown(Canvas* canvas, Point& where)
{
    for (int32_t i = viewCount - 1; i >= 0; --i) {
        View* view = views[i];
        if (view->isMouseEnabled() && view->getSize().contains(where)) {
            view->mouseDown(canvas, where);
            return;
        }
    }
}

void Frame::redrawIfDirty(Canvas* canvas)
{
    if (!windowAlive)
        return;
    if (isDirty()) {
        draw(canvas);
        setDirty(false);
        return;
    }
    for (int32_t i = 0; i < viewCount; ++i)
        views[i]->redrawIfDirty(canvas);
}

bool Frame::receiveDrop(char** items, int32_t count, DropKind kind, Point& where)
{
    // Unlike a click, a refusal passes the drop on to the views below.
    for (int32_t i = viewCount - 1; i >= 0; --i) {
        View* view = views[i];
        if (view->isMouseEnabled() && view->getSize().contains(where) &&
            view->receiveDrop(items, count, kind, where))
            return true;
    }
    return false;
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

bool Frame::addView(View* view)
{
    if (!view || containsView(view))
        return false;
    if (viewCount == viewCapacity) {
        if (viewCapacity > std::numeric_limits<int32_t>::max() - kViewListGrowth)
            return false;
        int32_t capacity = viewCapacity + kViewListGrowth;
        View** storage = new (std::nothrow) View*[capacity];
        if (!storage)
            return false;
        for (int32_t i = 0; i < viewCount; ++i)
            storage[i] = views[i];
        delete[] views;
        views = storage;
        viewCapacity = capacity;
    }
    views[viewCount++] = view;
    view->setFrame(this);
    view->attachedTo(this);
    return true;
}

bool Frame::removeView(View* view, const bool& release)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < viewCount; ++i) {
        View* entry = views[i];
        if (entry != view) {
            views[kept++] = entry;
            continue;
        }
        entry->removedFrom(this);
        if (release)
            entry->release();
    }
    for (int32_t i = kept; i < viewCount; ++i)
        views[i] = nullptr;
    viewCount = kept;
    return true;
}

bool Frame::removeAllViews(const bool& release)
{
    // Detached first, so a view that calls back into the list during its
    // release finds it already empty.
    View** list = views;
    int32_t count = viewCount;
    views = nullptr;
    viewCount = 0;
    viewCapacity = 0;
    for (int32_t i = 0; i < count; ++i) {
        View* view = list[i];
        list[i] = nullptr;
        view->removedFrom(this);
        if (release)
            view->release();
    }
    delete[] list;
    return true;
}

bool Frame::containsView(View* view)
{
    for (int32_t i = 0; i < viewCount; ++i)
        if (views[i] == view)
            return true;
    return false;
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

bool Frame::hasDirtyView()
{
    if (isDirty())
        return true;
    for (int32_t i = 0; i < viewCount; ++i)
        if (views[i]->isDirty())
            return true;
    return false;
}

void Frame::setBackground(Bitmap* newBackground)
{
    background.reset(newBackground);
}

void Frame::beginParameterEdit(int32_t tag)
{
    if (editor && editor->getEffect())
        editor->getEffect()->beginEdit(tag);
}

bool Frame::endParameterEdit(int32_t tag)
{
    if (editor && editor->getEffect())
        return editor->getEffect()->endEdit(tag);
    return false;
}

View* Frame::getViewUnderMouse()
{
    Point where;
    getMousePosition(where);
    for (int32_t i = viewCount - 1; i >= 0; --i)
        if (views[i]->getSize().contains(where))
            return views[i];
    return nullptr;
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
    if (!savedCursor)
        savedCursor = GetCursor();
    if (shape == cursorNormal) {
        SetCursor(savedCursor);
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
        dropTarget = target;
    } else {
        // Cut off first: a drag in progress may still hold the target after this.
        dropTarget->detach();
        RevokeDragDrop(window);
        dropTarget->Release();
        dropTarget = nullptr;
    }
    dropEnabled = on;
    return true;
}
