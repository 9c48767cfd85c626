// A control that steps through a fixed number of states, one picture each, with
// a pressed picture per state while the mouse button is held on it. Left steps
// forwards, right backwards, both wrapping; while held it previews the state it
// is about to take and falls back if the pointer leaves. GUI thread only, except
// setValue, which the editor calls from whichever thread set the parameter.
#pragma once

#include "controls/Control.h"

class StateButton : public Control {
public:
    // layout 1: state rows with the pressed image to the right; anything else:
    // one column, each state's image above its pressed image. valueSteps 0
    // stands for stateCount.
    StateButton(const Rect& size, ValueListener* listener, int32_t tag, int32_t stateCount, int32_t imageHeight,
                Bitmap* background, const Point& imageOffset, int32_t layout, int32_t valueSteps);
    ~StateButton() override;

    void draw(Canvas* canvas) override;
    void mouseDown(Canvas* canvas, Point& where) override;
    bool isDirty() override;
    void setDirty(bool dirty) override;
    void setValue(float value) override;
    float getValue() override;
    bool trackMouse(Canvas* canvas, Point& where, int32_t buttons) override;

    virtual bool isPressed();
    virtual void setPressed(bool on);
    virtual int32_t getState();
    virtual void setState(int32_t newState);

    // Top-left corner, in the picture, of the image shown for the state and pressed flag.
    Point sourceOf(int32_t forState, bool forPressed) const;
    int32_t getStateCount() const { return stateCount; }
    int32_t getValueSteps() const { return valueSteps; }

protected:
    int32_t stateCount;
    int32_t valueSteps;
    Point imageOffset;
    int32_t imageHeight;
    bool pressed;
    bool lastPressed;
    int32_t state;
    int32_t lastState;
    int32_t layout;

private:
    int32_t stepped(int32_t from, int32_t step) const;
    // One pass while a button is held: preview the next state on the button,
    // the start state off it; the same for a polling loop and for events.
    void trackStep(Canvas* canvas, const Point& where);
    void endDrag(Canvas* canvas);

    // The drag in progress: the state it started from and its step.
    int32_t dragStartState = 0;
    int32_t dragStep = 0;
};
