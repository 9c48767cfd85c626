// A control that opens a web address in the system's shell when it is clicked
// with the left mouse button: the normal picture on top, the pressed picture
// (shown while the button is held) below it. GUI thread only.
#pragma once

#include "controls/Control.h"

class LinkButton : public Control {
public:
    // Room for the address, its terminating zero included; longer texts are cut.
    static constexpr int32_t kUrlSize = 256;

    // The text is copied; the caller's buffer is not referred to afterwards.
    LinkButton(const Rect& size, ValueListener* listener, int32_t tag, const char* url, Bitmap* background);
    ~LinkButton() override;

    void draw(Canvas* canvas) override;
    void mouseDown(Canvas* canvas, Point& where) override;
    bool trackMouse(Canvas* canvas, Point& where, int32_t buttons) override;
    bool isLink() override;

    virtual const char* getUrl();
    virtual void setUrl(const char* text);
    virtual bool isPressed();

    void openUrl();

private:
    // The release: the normal picture again, and the listener told.
    void letGo(Canvas* canvas);

protected:
    bool pressed;
    char* url;
};
