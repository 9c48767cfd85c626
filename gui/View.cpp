/*
 * Supplies the defaults that derived views override: drawing, clicks and focus do nothing, while
 * drops, wheel turns and drag steps are refused. A new view holds one reference, starts dirty and
 * accepts the mouse. A redraw goes through the virtual draw and then clears the flag.
 */
#include "View.h"

View::View(const Rect& size)
    : refCount(1),
      size(size),
      mouseArea(size),
      frame(nullptr),
      dirty(true),
      mouseEnabled(true),
      transparent(false)
{
}

View::~View() = default;

void View::draw(Canvas*) {}

void View::mouseDown(Canvas*, Point&) {}

void View::redrawIfDirty(Canvas* canvas)
{
    if (isDirty()) {
        draw(canvas);
        setDirty(false);
    }
}

bool View::receiveDrop(char**, int32_t, DropKind, Point&) { return false; }

bool View::wheelTurned(Canvas*, Point&, float) { return false; }

void View::loseFocus(Canvas*) {}

void View::takeFocus(Canvas*) {}

bool View::isDirty() { return dirty; }

void View::setDirty(bool value) { dirty = value; }

void View::enableMouse(bool enabled) { mouseEnabled = enabled; }

bool View::isMouseEnabled() { return mouseEnabled; }

void View::setMouseArea(Rect& area) { mouseArea = area; }

Rect& View::getMouseArea(Rect& out)
{
    out = mouseArea;
    return out;
}

void View::setTransparent(bool value) { transparent = value; }

bool View::isTransparent() { return transparent; }

void View::setSize(Rect& newSize)
{
    size = newSize;
    // Only a redraw is asked for; mouseArea keeps its old rectangle.
    setDirty(true);
}

void View::setFrame(Frame* newFrame) { frame = newFrame; }

bool View::removedFrom(Frame*) { return true; }

bool View::attachedTo(Frame*) { return true; }

void View::release()
{
    // A release made while the destructor runs finds the count at 0 and must not delete again.
    if (refCount <= 0)
        return;
    if (--refCount == 0)
        delete this;
}

void View::retain() { ++refCount; }

int32_t View::getRefCount() { return refCount; }

bool View::trackMouse(Canvas*, Point&, int32_t) { return false; }

bool View::isLink() { return false; }
