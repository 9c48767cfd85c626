// Real input through the XTest extension: the server moves its one pointer and
// sends the events to whichever window is under it, as a user's mouse does.
#pragma once

#include <X11/Xlib.h>

class XTestInput {
public:
    explicit XTestInput(Display* display);
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    // False when the server has no XTest.
    explicit operator bool() const { return available; }

    enum Modifier { none, shift, control };

    void moveTo(int rootX, int rootY);
    void press(unsigned button);
    void release(unsigned button);
    void keyDown(Modifier m);
    void keyUp(Modifier m);
    // One notch: up (+1, button 4) or down (-1, button 5).
    void wheel(int notches);
    // Lets go of every button and key this object pressed.
    void releaseAll();

private:
    unsigned keycode(Modifier m) const;
    void sync() const;

    Display* display;
    bool available = false;
    unsigned held = 0; // bit per button
    bool shiftHeld = false, controlHeld = false;
};
