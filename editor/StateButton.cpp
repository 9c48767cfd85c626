#include "StateButton.h"

#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Frame.h"

#include <cmath>
#include <limits>

namespace {

// Held as a 32-bit float, then widened: the mapping adds the float nearest to 0.0001.
constexpr float kStateBias = 0.0001f;
constexpr int32_t kTwoColumns = 1;

int32_t clampToInt32(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

} // namespace

StateButton::StateButton(const Rect& size, ValueListener* listener, int32_t tag, int32_t stateCount,
                         int32_t imageHeight, Bitmap* background, const Point& imageOffset, int32_t layout,
                         int32_t valueSteps)
    : Control(size, listener, tag, background),
      // Fewer than one state would make the wrap-around a division by zero.
      stateCount(stateCount < 1 ? 1 : stateCount),
      valueSteps(valueSteps == 0 ? this->stateCount : valueSteps),
      imageOffset(imageOffset),
      imageHeight(imageHeight),
      pressed(false),
      lastPressed(false),
      state(0),
      lastState(0),
      layout(layout)
{
    setDirty(true);
}

StateButton::~StateButton() = default;

// Any thread. Values below 0 (and NaN) give state 0, values past the top the last state.
void StateButton::setValue(float newValue)
{
    const double position = (static_cast<double>(valueSteps) - 1.0) * (static_cast<double>(newValue) + kStateBias);
    if (!(position >= 1.0)) {
        state = 0;
        return;
    }
    state = position >= stateCount ? stateCount - 1 : static_cast<int32_t>(position);
}

float StateButton::getValue()
{
    if (valueSteps == 1 || state <= 0)
        return 0.0f;
    if (state >= valueSteps)
        return 1.0f;
    return static_cast<float>(static_cast<double>(state) / (static_cast<double>(valueSteps) - 1.0) + kStateBias);
}

bool StateButton::isPressed() { return pressed; }
void StateButton::setPressed(bool on) { pressed = on; }
int32_t StateButton::getState() { return state; }
void StateButton::setState(int32_t newState) { state = newState; }

bool StateButton::isDirty() { return state != lastState || pressed != lastPressed || dirty; }

void StateButton::setDirty(bool flag)
{
    dirty = flag;
    if (flag) {
        lastState = -1;
    } else {
        lastState = state;
        lastPressed = pressed;
    }
}

Point StateButton::sourceOf(int32_t forState, bool forPressed) const
{
    const int64_t s = forState, h = imageHeight;
    if (layout == kTwoColumns) {
        const int64_t x = static_cast<int64_t>(imageOffset.x) + (forPressed ? size.width() : 0);
        return Point{clampToInt32(x), clampToInt32(imageOffset.y + s * h)};
    }
    return Point{imageOffset.x, clampToInt32(imageOffset.y + (2 * s + (forPressed ? 1 : 0)) * h)};
}

// GUI thread.
void StateButton::draw(Canvas* canvas)
{
    if (background && canvas) {
        const Point source = sourceOf(state, pressed);
        if (isTransparent())
            background->drawMasked(canvas, size, source);
        else
            background->draw(canvas, size, source);
    }
    setDirty(false);
}

// A state set from outside may lie anywhere; the result always lies in 0..stateCount-1.
int32_t StateButton::stepped(int32_t from, int32_t step) const
{
    int64_t next = (static_cast<int64_t>(from) + step) % stateCount;
    if (next < 0)
        next += stateCount;
    return static_cast<int32_t>(next);
}

// GUI thread, inside the button-down message. On Windows it returns when the
// buttons are up; on X11 at once, and the drag goes on in trackMouse.
void StateButton::mouseDown(Canvas* canvas, Point& where)
{
    if (!isMouseEnabled() || !canvas) {
        pressed = false;
        return;
    }
    const int32_t buttons = canvas->pollMouseButtons();
    int32_t step;
    if (buttons & buttonRight)
        step = -1;
    else if (buttons & buttonLeft)
        step = 1;
    else {
        pressed = false; // the middle button alone
        return;
    }
    dragStartState = state;
    dragStep = step;
    const int32_t held = canvas->pollMouseButtons();
    if (held == 0) {
        setState(stepped(state, step));
        draw(canvas);
        setPressed(false);
        if (state != dragStartState && listener)
            listener->valueChanged(canvas, this);
        return;
    }
    if (frame)
        frame->beginParameterEdit(tag);
    if (canvas->followsDragsByEvents()) {
        // The press is the first pass; the window's moves and release bring the rest.
        trackStep(canvas, where);
        if (frame)
            frame->followDrag(this);
        else
            endDrag(canvas);
        return;
    }
    do {
        trackStep(canvas, where);
        canvas->pollMousePosition(where);
        idleWhileTracking();
        lastState = state;
        lastPressed = pressed;
    } while (canvas->pollMouseButtons() & (buttonLeft | buttonRight));
    endDrag(canvas);
}

void StateButton::trackStep(Canvas* canvas, const Point& where)
{
    if (size.contains(where)) {
        setState(stepped(dragStartState, dragStep));
        setPressed(true);
    } else {
        setState(dragStartState);
        setPressed(false);
    }
    if (state != lastState && listener)
        listener->valueChanged(canvas, this);
}

// The release: the listener has heard every change already; the pressed image
// of the new state shows once, and the next update shows it not pressed.
void StateButton::endDrag(Canvas* canvas)
{
    if (frame)
        frame->endParameterEdit(tag);
    draw(canvas);
    setPressed(false);
}

// A move carries the preview on; a release ends it. The press itself has had its pass.
bool StateButton::trackMouse(Canvas* canvas, Point& where, int32_t buttons)
{
    lastState = state;
    lastPressed = pressed;
    if (!(buttons & (buttonLeft | buttonRight))) {
        if (canvas)
            endDrag(canvas);
        else if (frame)
            frame->endParameterEdit(tag);
        return false;
    }
    if (canvas)
        trackStep(canvas, where);
    return true;
}
