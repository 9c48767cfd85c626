// The view list and the routing of input to it, the same on every back end.
#include "Frame.h"

#include "Bitmap.h"
#include "Canvas.h"
#include "controls/EditorBase.h"

#include <cstdint>
#include <limits>
#include <new>

namespace {

// The list grows by a fixed step: the 11th view takes it from 10 slots to 20.
constexpr int32_t kViewListGrowth = 10;

} // namespace

Frame::Frame(const Rect& size, NativeWindow parentWindow, EditorBase* editor)
    : View(size),
      editor(editor),
      parentWindow(parentWindow),
      background(),
      views(nullptr),
      viewCount(0),
      viewCapacity(0),
      awaitingFirstPaint(true),
      windowAlive(true),
      dropEnabled(false),
      window(),
      dragView(nullptr),
      native()
{
    // Called last, once every member has its starting value, because the back end works on this
    // same object.
    createWindow(parentWindow);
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
    // Backwards from the view added last, the reverse of the drawing order, so the topmost view
    // gets the click. Only one view gets it; a view with the mouse disabled lets it through.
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
        // Clears the Frame's own flag only: draw put the views' flags back, so those that were due
        // are drawn again by the next call.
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
        if (view->isMouseEnabled() && view->getSize().contains(where) && view->receiveDrop(items, count, kind, where))
            return true;
    }
    return false;
}

// Nothing here retains the view: the list uses the caller's reference, and removal with release
// set drops it. Null or a view already listed is refused.
bool Frame::addView(View* view)
{
    if (!view || containsView(view))
        return false;
    if (viewCount == viewCapacity) {
        if (viewCapacity > std::numeric_limits<int32_t>::max() - kViewListGrowth)
            return false;
        int32_t capacity = viewCapacity + kViewListGrowth;
        View** storage = new (std::nothrow) View*[capacity];
        // The old array is still in place here, so a failed allocation changes nothing.
        if (!storage)
            return false;
        for (int32_t i = 0; i < viewCount; ++i)
            storage[i] = views[i];
        delete[] views;
        views = storage;
        viewCapacity = capacity;
    }
    views[viewCount++] = view;
    // The view is already listed and knows its Frame when attachedTo runs.
    view->setFrame(this);
    view->attachedTo(this);
    return true;
}

bool Frame::removeView(View* view, const bool& release)
{
    // Closes the gap in place, kept being the next slot to write: taking B from A, B, C moves C to
    // slot 1, clears slot 2 and leaves a count of 2. An unlisted view changes nothing and still
    // answers true.
    int32_t kept = 0;
    for (int32_t i = 0; i < viewCount; ++i) {
        View* entry = views[i];
        if (entry != view) {
            views[kept++] = entry;
            continue;
        }
        // A view that the release below may delete must not stay the target of a drag.
        if (entry == dragView)
            dragView = nullptr;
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
    // Zero along with the array, so a view added during the callbacks gets new storage.
    viewCapacity = 0;
    dragView = nullptr;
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

bool Frame::hasDirtyView()
{
    if (isDirty())
        return true;
    for (int32_t i = 0; i < viewCount; ++i)
        if (views[i]->isDirty())
            return true;
    return false;
}

void Frame::setBackground(Bitmap* newBackground) { background.reset(newBackground); }

void Frame::beginParameterEdit(int32_t tag)
{
    if (editor && editor->getEditHost())
        editor->getEditHost()->beginGesture(tag);
}

bool Frame::endParameterEdit(int32_t tag)
{
    if (editor && editor->getEditHost())
        return editor->getEditHost()->endGesture(tag);
    return false;
}

View* Frame::getViewUnderMouse()
{
    Point where;
    getMousePosition(where);
    // Topmost first as for a click, but views with the mouse disabled count too.
    for (int32_t i = viewCount - 1; i >= 0; --i)
        if (views[i]->getSize().contains(where))
            return views[i];
    return nullptr;
}

// An unlisted view stops following just as null does. Both removal methods clear dragView as well,
// so it does not outlive its place in the list.
void Frame::followDrag(View* view) { dragView = view && containsView(view) ? view : nullptr; }
