// Everything shown in the editor: a reference-counted rectangle with a dirty
// flag and virtual drawing and input operations. GUI thread only.
#pragma once

#include "GuiTypes.h"

#include <cstdint>

class Canvas;
class Frame;

class View {
public:
    explicit View(const Rect& size);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    virtual void draw(Canvas* canvas);
    virtual void mouseDown(Canvas* canvas, Point& where);
    virtual void redrawIfDirty(Canvas* canvas);
    // items: one text pointer (count = the block's size) or count file paths.
    // Valid only during the call: a view that keeps them copies them.
    virtual bool receiveDrop(char** items, int32_t count, DropKind kind, Point& where);
    virtual bool wheelTurned(Canvas* canvas, Point& where, float distance);
    virtual void loseFocus(Canvas* canvas);
    virtual void takeFocus(Canvas* canvas);
    virtual bool isDirty();
    virtual void setDirty(bool dirty);
    virtual void enableMouse(bool enabled);
    virtual bool isMouseEnabled();
    virtual void setMouseArea(Rect& area);
    virtual Rect& getMouseArea(Rect& out);
    virtual void setTransparent(bool transparent);
    virtual bool isTransparent();
    virtual void setSize(Rect& size);
    virtual void setFrame(Frame* frame);
    virtual bool removedFrom(Frame* frame);
    virtual bool attachedTo(Frame* frame);
    virtual void release();
    virtual void retain();
    virtual int32_t getRefCount();
    // One step of a drag that the window's events carry on (Frame::followDrag):
    // where and buttons are those of the move or release. Returns whether the
    // drag goes on; a view that answers false has ended it.
    virtual bool trackMouse(Canvas* canvas, Point& where, int32_t buttons);
    // Whether the pointer over the view is the link cursor (a hand) where the
    // back end shows one (X11); on Windows the class cursor stays.
    virtual bool isLink();

    const Rect& getSize() const { return size; }
    Frame* getFrame() const { return frame; }

protected:
    int32_t refCount;
    Rect size;
    Rect mouseArea;
    Frame* frame;
    bool dirty;
    bool mouseEnabled;
    bool transparent;
};
