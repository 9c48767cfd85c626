// A drawing context over one device context of the back end (a GDI device
// context on Windows, a drawable of the editor's own Display on X11), alive
// for one message, event or idle call. It owns the pens, brushes and fonts it
// makes, never the device context, and puts back what it found there when it
// goes. GUI thread only.
#pragma once

#include "FontTable.h"
#include "GuiTypes.h"
#include "NativeTypes.h"

class Frame;

class Canvas {
public:
    Canvas(Frame* frame, NativeContext deviceContext, NativeWindow window);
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
    // On Windows read through MouseInput (gui/win32/MouseInput.h), the system's
    // state unless a test installed its own readers. On X11 the moment is that of
    // the event the canvas was made for, or the server's pointer state without one.
    int32_t pollMouseButtons();
    // A failed cursor read leaves out as it was.
    void pollMousePosition(Point& out);

    // Whether a drag is followed through the window's events (X11: the host's
    // thread must never be held in a loop of ours) rather than by polling in a
    // loop inside the press (Windows).
    bool followsDragsByEvents() const;

    NativeContext getDeviceContext() const;
    NativeWindow getWindow() const;
    Frame* getFrame() const;
    // The back end's part, for the back end's own classes.
    CanvasNative& getNative() { return native; }

protected:
    // Makes a pen of the current style, width and colour and selects it.
    void makePen();
    // Fills and frames area with colour, which stays the pen's and the fill's.
    void clearTo(Colour colour, Rect area);

    // Every back end starts a canvas in the same state.
    Point windowOrigin{0, 0};
    NativeContext deviceContext;
    NativeWindow window;
    Frame* frame;
    int32_t fontSize = kFontTable[fontArial12Bold].defaultSize;
    FontId fontId = fontArial12Bold;
    Colour textColour = colourWhite;
    int32_t lineWidth = 1;
    Colour penColour = colourWhite;
    Colour fillColour = colourBlack;
    LinePattern linePattern = lineSolid;
    // The back end's own: what this canvas made and what it found and puts back.
    CanvasNative native;
};
