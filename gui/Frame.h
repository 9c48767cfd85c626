// The one view that owns a real window: a child window inside the host's,
// a flat list of views over a background, and the routing of paint, clicks,
// wheel and drops to them. GUI thread only.
#pragma once

#include "BitmapRef.h"
#include "View.h"

#include <windows.h>

class Bitmap;
class DropTarget;
class EditorBase;

class Frame : public View {
public:
    Frame(const Rect& size, HWND parentWindow, EditorBase* editor);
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

    bool createWindow(HWND parent);
    void redrawNow(View* view);
    void redrawDirtyViews();
    bool hasDirtyView();
    void setBackground(Bitmap* background);
    void beginParameterEdit(int32_t tag);
    bool endParameterEdit(int32_t tag);
    View* getViewUnderMouse();
    bool getMousePosition(Point& out);
    void setCursorShape(CursorShape shape);
    bool setDropEnabled(bool on);

    EditorBase* getEditor() const { return editor; }
    // None before creation and once the window is destroyed, whoever destroyed it.
    HWND getWindow() const { return window; }
    HWND getParentWindow() const { return parentWindow; }
    Bitmap* getBackground() const { return background.get(); }
    int32_t getViewCount() const { return viewCount; }
    View* getView(int32_t i) const { return i >= 0 && i < viewCount ? views[i] : nullptr; }
    bool isAwaitingFirstPaint() const { return awaitingFirstPaint; }
    bool isWindowAlive() const { return windowAlive; }
    bool isDropEnabled() const { return dropEnabled; }

private:
    friend LRESULT CALLBACK windowProcedure(HWND, UINT, WPARAM, LPARAM);

    // WM_DESTROY of the child window, whoever destroyed it.
    void windowDestroyed();

    EditorBase* editor;
    HWND parentWindow;
    BitmapRef background;
    View** views;
    int32_t viewCount;
    int32_t viewCapacity;
    bool awaitingFirstPaint;
    bool windowAlive;
    bool dropEnabled;
    HWND window;
    HCURSOR savedCursor;
    // Our own reference to the registered target, so it can be cut off from this
    // Frame before the registration goes, even if OLE still holds it.
    DropTarget* dropTarget;
    // Set while this Frame holds a class registration, which outlives a window
    // that the host destroyed first.
    bool classRegistered;
};
