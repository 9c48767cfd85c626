// The one view that owns a real window: a child window inside the host's,
// a flat list of views over a background, and the routing of paint, clicks,
// wheel and drops to them. The list and the routing are shared (gui/Frame.cpp);
// the window is the back end's (gui/win32/Frame.cpp, gui/x11/Frame.cpp).
// GUI thread only.
#pragma once

#include "BitmapRef.h"
#include "NativeTypes.h"
#include "View.h"

class Bitmap;
class EditorBase;

class Frame : public View {
public:
    Frame(const Rect& size, NativeWindow parentWindow, EditorBase* editor);
    ~Frame() override;

    void draw(Canvas* canvas) override;
    void mouseDown(Canvas* canvas, Point& where) override;
    void redrawIfDirty(Canvas* canvas) override;
    bool receiveDrop(char** items, int32_t count, DropKind kind, Point& where) override;
    bool wheelTurned(Canvas* canvas, Point& where, float distance) override;

    virtual bool addView(View* view);
    virtual bool removeView(View* view, const bool& release);
    virtual bool removeAllViews(const bool& release);
    virtual bool containsView(View* view);

    bool createWindow(NativeWindow parent);
    void redrawNow(View* view);
    void redrawDirtyViews();
    bool hasDirtyView();
    void setBackground(Bitmap* background);
    void beginParameterEdit(int32_t tag);
    bool endParameterEdit(int32_t tag);
    View* getViewUnderMouse();
    bool getMousePosition(Point& out);
    void setCursorShape(CursorShape shape);
    // Files and text dropped from the shell: Windows only; elsewhere it stays off.
    bool setDropEnabled(bool on);
    // Handles the window system's events that wait for this Frame's window. On
    // Windows the host's message loop delivers them to the window procedure, so
    // there is nothing to do; on X11 the editor's own Display is read here.
    void dispatchEvents();
    // A view whose drag the window's events carry on from the press (see
    // Canvas::followsDragsByEvents): its trackMouse gets every move and the
    // release, until it answers false. None stops following.
    void followDrag(View* view);
    View* getDragView() const { return dragView; }
    // The back end's: the child window is gone, whoever destroyed it.
    void windowDestroyed();

    EditorBase* getEditor() const { return editor; }
    // None before creation and once the window is destroyed, whoever destroyed it.
    NativeWindow getWindow() const { return window; }
    NativeWindow getParentWindow() const { return parentWindow; }
    Bitmap* getBackground() const { return background.get(); }
    int32_t getViewCount() const { return viewCount; }
    View* getView(int32_t i) const { return i >= 0 && i < viewCount ? views[i] : nullptr; }
    bool isAwaitingFirstPaint() const { return awaitingFirstPaint; }
    bool isWindowAlive() const { return windowAlive; }
    bool isDropEnabled() const { return dropEnabled; }
    // The back end's part, for the back end's own classes.
    FrameNative& getNative() { return native; }

private:
    // The back end's: the pointer moved to where, with no drag going on.
    void pointLinks(Point where);

    EditorBase* editor;
    NativeWindow parentWindow;
    BitmapRef background;
    View** views;
    int32_t viewCount;
    int32_t viewCapacity;
    bool awaitingFirstPaint;
    bool windowAlive;
    bool dropEnabled;
    NativeWindow window;
    View* dragView;
    FrameNative native;
};
