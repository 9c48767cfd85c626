// A drawing context over one GDI device context, alive for one message or idle
// call. It owns the pens, brushes and fonts it makes, never the device context,
// and selects back what it found there when it goes. GUI thread only.
#pragma once

#include "GdiObject.h"
#include "GuiTypes.h"

#include <windows.h>

class Frame;

class Canvas {
public:
    Canvas(Frame* frame, HDC deviceContext, HWND window);
    virtual ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void moveTo(Point p);
    void lineTo(Point p);
    void frameRect(Rect r);
    void fillRect(Rect r);
    void setPenColour(Colour colour);
    void setLinePattern(LinePattern pattern);
    void setFillColour(Colour colour);
    void setTextColour(Colour colour);
    void selectFont(FontId id, int32_t size, int32_t style);
    void drawTextLine(const char* text, Rect r, bool opaque, TextAlign align);

    // The state at this moment, not that of the message that started a gesture,
    // so a view can run its own drag loop by polling.
    // Read through MouseInput (gui/MouseInput.h), the system's state unless a test
    // installed its own readers.
    int32_t pollMouseButtons();
    // A failed cursor read leaves out as it was.
    void pollMousePosition(Point& out);

    HDC getDeviceContext() const;
    HWND getWindow() const;
    Frame* getFrame() const;

protected:
    // Makes a pen of the current style, width and colour and selects it.
    void makePen();

    Point windowOrigin;
    HDC deviceContext;
    HWND window;
    Frame* frame;
    int32_t fontSize;
    FontId fontId;
    Colour textColour;
    int32_t lineWidth;
    Colour penColour;
    Colour fillColour;
    LinePattern linePattern;
    // Made by this canvas and deleted with it, after what it found was selected back.
    GdiObject brush;
    GdiObject pen;
    GdiObject font;
    // Found in the device context and selected back on destruction; not owned.
    HGDIOBJ savedBrush;
    HGDIOBJ savedPen;
    HGDIOBJ savedFont;
    int32_t penStyle;
};
