// A control that shows its value as the height of a handle picture over a track
// picture, composed offscreen and copied to the window in one block. A press
// jumps to the pointer and tracks it until release; Shift is fine adjustment,
// left + Control alone restores the default, the wheel steps. GUI thread only,
// except setValue, which the editor calls from whichever thread set the parameter.
#pragma once

#include "Control.h"

enum VerticalFaderStyle : int32_t {
    StyleMinAtTop = 0x20, // read by drawing
    StyleMinAtBottom = 0x40, // read by the mouse
};

class VerticalFader : public Control {
public:
    VerticalFader(const Rect& size, ValueListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                  Bitmap* handle, Bitmap* track, const Point& backgroundOffset, int32_t style);
    ~VerticalFader() override;

    void draw(Canvas* canvas) override;
    void mouseDown(Canvas* canvas, Point& where) override;
    bool wheelTurned(Canvas* canvas, Point& where, float distance) override;
    bool trackMouse(Canvas* canvas, Point& where, int32_t buttons) override;

    virtual void setTransparentHandle(bool on);
    virtual void setClickAnywhere(bool on);
    virtual bool getClickAnywhere();
    virtual void setHandleOffset(Point& offset);
    virtual void setHandle(Bitmap* newHandle);
    virtual Bitmap* getHandle();
    virtual void setFineDivisor(float divisor);
    virtual float getFineDivisor();

    // Relative to the fader; top after the lower limit, bottom after the upper.
    Rect handleRect() const;
    int32_t getHandleTop() const { return handleTop; }

protected:
    Point backgroundOffset;
    Point handleOffset;
    BitmapRef handle;
    int32_t handleWidth;
    int32_t handleHeight;
    int32_t minPos;
    int32_t maxPos;
    int32_t style;
    int32_t handleTop;
    int32_t lowLimit;
    int32_t highLimit;
    int32_t width;
    int32_t height;
    float fineDivisor;
    bool transparentHandle;
    bool clickAnywhere;

private:
    bool findAnchor(const Point& where, int32_t& anchor) const;
    void track(Canvas* canvas, Point& where, int32_t anchor, int32_t buttons);
    // One pass of a drag with the buttons held at this moment: the same whether
    // a polling loop or the window's events drive it.
    void trackStep(Canvas* canvas, const Point& where, int32_t buttons);
    void endDrag();
    void notifyIfChanged(Canvas* canvas);

    // The drag in progress: where the fraction is 0, the fine base and the
    // buttons remembered for it.
    int32_t dragAnchor = 0;
    float fineBase = 0.0f;
    int32_t rememberedButtons = 0;
};
