/*
 * Fakes pointer, button and key events through XTest, each followed by an XSync so that the server
 * has taken it before the call returns. Presses are noted in a bit mask and two flags, and
 * releases clear them. The destructor lets go of what is still noted, because the server's button
 * and key state outlives this object: a Shift left down would change the next test's input. The
 * Display must therefore stay open until then.
 */
#include "XTestInput.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestInput::XTestInput(Display* d) : display(d)
{
    int event = 0, error = 0, major = 0, minor = 0;
    available = display && XTestQueryExtension(display, &event, &error, &major, &minor);
}

XTestInput::~XTestInput() { releaseAll(); }

void XTestInput::sync() const { XSync(display, False); }

unsigned XTestInput::keycode(Modifier m) const
{
    return XKeysymToKeycode(display, m == shift ? XK_Shift_L : XK_Control_L);
}

void XTestInput::moveTo(int rootX, int rootY)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    sync();
}

void XTestInput::press(unsigned button)
{
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    // Button 1 is bit 1, mask 2; bit 0 stays unused.
    held |= 1u << button;
    sync();
}

void XTestInput::release(unsigned button)
{
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    held &= ~(1u << button);
    sync();
}

void XTestInput::keyDown(Modifier m)
{
    if (m == none)
        return;
    XTestFakeKeyEvent(display, keycode(m), True, CurrentTime);
    (m == shift ? shiftHeld : controlHeld) = true;
    sync();
}

void XTestInput::keyUp(Modifier m)
{
    if (m == none)
        return;
    XTestFakeKeyEvent(display, keycode(m), False, CurrentTime);
    (m == shift ? shiftHeld : controlHeld) = false;
    sync();
}

void XTestInput::wheel(int notches)
{
    const unsigned button = notches > 0 ? 4 : 5;
    // X has no wheel event: a notch is a press and release of button 4 or 5. -3 gives three pairs
    // of button 5, and 0 gives none.
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        press(button);
        release(button);
    }
}

void XTestInput::releaseAll()
{
    // Without XTest there is nothing to undo, and display may be null.
    if (!available)
        return;
    for (unsigned b = 1; b < 8; ++b)
        if (held & (1u << b))
            release(b);
    if (shiftHeld)
        keyUp(shift);
    if (controlHeld)
        keyUp(control);
}
