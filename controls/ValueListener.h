#pragma once

class Canvas;
class Control;

// Told of changes the user made; never of changes made by the program.
class ValueListener {
public:
    virtual void valueChanged(Canvas* canvas, Control* control) = 0;

protected:
    // Never destroyed through this interface.
    ~ValueListener() = default;
};
