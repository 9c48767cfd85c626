// A control that shows its value as one line of text over a picture or a fill.
// It ignores the mouse and the wheel and never notifies. GUI thread only, except
// setValue, which the editor calls from whichever thread set the parameter.
#pragma once

#include "Control.h"

// Writes the text of a value into a 256-byte buffer whose first byte is already 0.
typedef void (*ValueToText)(float value, char* text);
typedef void (*ValueToTextWithData)(float value, char* text, void* userData);

enum ValueDisplayStyle : int32_t {
    StyleShadowText = 0x4,
    StyleEdgesBackTopLeft = 0x80,
    StyleEdgesFrameTopLeft = 0x100,
    StyleHideText = 0x800,
    StyleNeverDraw = 0x1000,
};

class ValueDisplay : public Control {
public:
    static constexpr int32_t kTextSize = 256;

    ValueDisplay(const Rect& size, Bitmap* background, int32_t style);
    ~ValueDisplay() override;

    void draw(Canvas* canvas) override;

    virtual void setFont(FontId newFont);
    virtual void setFontColour(Colour colour);
    virtual void setBackColour(Colour colour);
    virtual void setFrameColour(Colour colour);
    virtual void setShadowColour(Colour colour);
    virtual void setAlignment(TextAlign align);
    virtual void setBackOffset(Point& offset);
    virtual void setValueToTextWithData(ValueToTextWithData callback, void* data);
    virtual void setValueToText(ValueToText callback);
    virtual void setStyle(int32_t newStyle);
    virtual void setFontStyle(int32_t newStyle);
    virtual void setTextTransparency(bool on);

    // Draws background, frame, edges and text; picture, when given, replaces the background picture.
    void drawText(Canvas* canvas, const char* text, Bitmap* picture = nullptr);

    FontId getFont() const { return font; }
    int32_t getStyle() const { return style; }
    int32_t getFontStyle() const { return fontStyle; }
    TextAlign getAlignment() const { return alignment; }
    Colour getFontColour() const { return fontColour; }
    Colour getBackColour() const { return backColour; }
    Colour getFrameColour() const { return frameColour; }
    Colour getShadowColour() const { return shadowColour; }
    Point getBackOffset() const { return backOffset; }
    bool isTextTransparent() const { return textTransparent; }

protected:
    ValueToText valueToText;
    ValueToTextWithData valueToTextWithData;
    void* userData;
    TextAlign alignment;
    int32_t style;
    FontId font;
    int32_t fontStyle;
    Colour fontColour;
    Colour backColour;
    Colour frameColour;
    Colour shadowColour;
    Point backOffset;
    bool textTransparent;

private:
    void drawBackground(Canvas* canvas, Bitmap* picture);
    void drawEdges(Canvas* canvas);
    void drawLabel(Canvas* canvas, const char* text);
    void storeColour(Colour& field, Colour colour);
};
