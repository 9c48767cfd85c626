// A view with a normalised value, bounds, a default, a tag and a listener.
// Due for redrawing when its value differs from the value last drawn.
#pragma once

#include "ValueListener.h"
#include "gui/BitmapRef.h"
#include "gui/View.h"

class Bitmap;

class Control : public View {
public:
    Control(const Rect& size, ValueListener* listener, int32_t tag, Bitmap* background);
    ~Control() override;

    void draw(Canvas* canvas) override = 0;
    bool isDirty() override;
    void setDirty(bool dirty) override;

    virtual void idleWhileTracking();
    virtual void setValue(float value);
    virtual float getValue();
    virtual void setMin(float value);
    virtual float getMin();
    virtual void setMax(float value);
    virtual float getMax();
    virtual void setDrawnValue(float value);
    virtual float getDrawnValue();
    virtual void setDefaultValue(float value);
    virtual float getDefaultValue();
    virtual void setTag(int32_t tag);
    virtual void setBackground(Bitmap* background);
    virtual Bitmap* getBackground();
    virtual void setWheelStep(float step);
    virtual float getWheelStep();
    virtual void clampValue();

    int32_t getTag() const { return tag; }
    ValueListener* getListener() const { return listener; }

protected:
    ValueListener* listener;
    int32_t tag;
    float drawnValue;
    float defaultValue;
    float value;
    float min;
    float max;
    float wheelStep;
    BitmapRef background;
};
