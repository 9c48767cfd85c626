#include "LinkButton.h"

#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Frame.h"
#include "gui/SystemServices.h"

#include <new>

namespace {

// Copies at most kUrlSize - 1 characters and always terminates: a longer address
// is cut rather than written past the buffer. No text gives an empty address.
void copyUrl(char* into, const char* text)
{
    int32_t n = 0;
    if (text)
        for (; n < LinkButton::kUrlSize - 1 && text[n]; ++n)
            into[n] = text[n];
    into[n] = 0;
}

} // namespace

LinkButton::LinkButton(const Rect& size, ValueListener* listener, int32_t tag, const char* text, Bitmap* background)
    : Control(size, listener, tag, background),
      pressed(false),
      url(new (std::nothrow) char[kUrlSize])
{
    if (url)
        copyUrl(url, text);
}

LinkButton::~LinkButton()
{
    delete[] url;
    url = nullptr;
}

const char* LinkButton::getUrl() { return url ? url : ""; }

void LinkButton::setUrl(const char* text)
{
    if (url)
        copyUrl(url, text);
}

bool LinkButton::isPressed() { return pressed; }

bool LinkButton::isLink() { return true; }

// GUI thread.
void LinkButton::draw(Canvas* canvas)
{
    if (background && canvas) {
        // Both images start at column 0; the pressed one at half the picture's height.
        const Point source{0, pressed ? background->getHeight() / 2 : 0};
        if (isTransparent())
            background->drawMasked(canvas, size, source);
        else
            background->draw(canvas, size, source);
    }
    setDirty(false);
}

// GUI thread. The shell is asked before the release, so the address opens once
// per press and letting go outside the button does not cancel it.
void LinkButton::openUrl()
{
    if (url && url[0])
        openAddress(url);
}

// GUI thread, inside the button-down message. On Windows it returns when the
// left button is up; on X11 at once, and the release comes to trackMouse.
void LinkButton::mouseDown(Canvas* canvas, Point&)
{
    if (!isMouseEnabled() || !canvas || !(canvas->pollMouseButtons() & buttonLeft))
        return;
    pressed = true;
    value = 1.0f;
    draw(canvas);
    openUrl();
    if (listener)
        listener->valueChanged(canvas, this);
    if (canvas->followsDragsByEvents()) {
        if (frame)
            frame->followDrag(this);
        else
            letGo(canvas);
        return;
    }
    bool held;
    do {
        held = (canvas->pollMouseButtons() & buttonLeft) != 0;
        idleWhileTracking();
    } while (held);
    letGo(canvas);
}

// The pointer's position does not matter: letting go anywhere ends the press.
bool LinkButton::trackMouse(Canvas* canvas, Point&, int32_t buttons)
{
    if (buttons & buttonLeft)
        return true;
    letGo(canvas);
    return false;
}

void LinkButton::letGo(Canvas* canvas)
{
    pressed = false;
    value = 0.0f;
    draw(canvas);
    if (listener)
        listener->valueChanged(canvas, this);
}
