/*
 * Keeps a control's value, its bounds and the value last drawn, and works out from them whether a
 * redraw is due. setDirty(false) after drawing records the current value as drawn, so a later
 * setValue with a different value makes isDirty true with no further call. setValue stores what it
 * is given; the bounds take effect only when clampValue is called.
 */
#include "Control.h"

#include "EditorBase.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"

#include <cmath>

// value starts at 0 and drawnValue at 1, so a new control is due for drawing at once.
Control::Control(const Rect& size, ValueListener* listener, int32_t tag, Bitmap* background)
    : View(size),
      listener(listener),
      tag(tag),
      drawnValue(1.0f),
      defaultValue(0.5f),
      value(0.0f),
      min(0.0f),
      max(1.0f),
      wheelStep(0.1f),
      background(background)
{
    mouseEnabled = true;
    transparent = false;
}

Control::~Control() = default;

bool Control::isDirty()
{
    // Two NaNs compare unequal; a control holding NaN would otherwise redraw on every idle.
    const bool valueMoved = value != drawnValue && !(std::isnan(value) && std::isnan(drawnValue));
    return valueMoved || dirty;
}

// Forcing a redraw also moves drawnValue off the value: to -1, or to 0 when the value is itself
// -1. The flag keeps the control due even if the value then lands on that number.
void Control::setDirty(bool flag)
{
    dirty = flag;
    if (!flag)
        drawnValue = value;
    else
        drawnValue = value == -1.0f ? 0.0f : -1.0f;
}

// GUI thread, once per pass of a tracking loop.
void Control::idleWhileTracking()
{
    if (frame && frame->getEditor())
        frame->getEditor()->idleWhileTracking();
}

void Control::setValue(float newValue) { value = newValue; }
float Control::getValue() { return value; }
void Control::setMin(float newMin) { min = newMin; }
float Control::getMin() { return min; }
void Control::setMax(float newMax) { max = newMax; }
float Control::getMax() { return max; }
void Control::setDrawnValue(float newValue) { drawnValue = newValue; }
float Control::getDrawnValue() { return drawnValue; }
void Control::setDefaultValue(float newValue) { defaultValue = newValue; }
float Control::getDefaultValue() { return defaultValue; }
void Control::setTag(int32_t newTag) { tag = newTag; }

void Control::setBackground(Bitmap* newBackground) { background.reset(newBackground); }

Bitmap* Control::getBackground() { return background.get(); }
void Control::setWheelStep(float step) { wheelStep = step; }
float Control::getWheelStep() { return wheelStep; }

void Control::clampValue()
{
    // NaN fails both comparisons with the bounds, so it needs the branch of its own at the end.
    if (value > max)
        value = max;
    else if (value < min)
        value = min;
    else if (std::isnan(value))
        value = min; // a NaN from the host must not travel back to it as a user change
}
