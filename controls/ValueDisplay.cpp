/*
 * Turns a control's value into text and paints it in layers. draw makes the text through a
 * callback or a default format and hands it to drawText, which lays down the background, then the
 * edges, then the label, and ends by marking the control as drawn. The setters for font, colours,
 * alignment and style mark it dirty only when the new setting differs.
 */
#include "ValueDisplay.h"

#include "gui/Bitmap.h"
#include "gui/Canvas.h"

#include <cstdio>

ValueDisplay::ValueDisplay(const Rect& size, Bitmap* background, int32_t style)
    : Control(size, nullptr, 0, background),
      valueToText(nullptr),
      valueToTextWithData(nullptr),
      userData(nullptr),
      alignment(alignCentre),
      style(style),
      font(fontArial12),
      fontStyle(0),
      fontColour(colourWhite),
      backColour(colourBlack),
      frameColour(colourBlack),
      shadowColour(colourRed),
      backOffset{0, 0},
      textTransparent(true)
{
    // A new Control is due for drawing because its value and drawnValue differ; this makes them
    // equal, so a display that never draws does not ask for it.
    if (style & StyleNeverDraw)
        setDirty(false);
}

ValueDisplay::~ValueDisplay() = default;

// GUI thread. The text is made even when nothing is drawn: callbacks may count on it.
void ValueDisplay::draw(Canvas* canvas)
{
    char text[kTextSize];
    text[0] = 0;
    // The callback with user data wins when both are set. With neither, 0.5 reads as "0.50".
    if (valueToTextWithData)
        valueToTextWithData(value, text, userData);
    else if (valueToText)
        valueToText(value, text);
    else
        std::snprintf(text, sizeof text, "%2.2f", static_cast<double>(value));
    // A callback that overruns its 255 characters must not make us read past the buffer.
    text[kTextSize - 1] = 0;
    drawText(canvas, text);
}

void ValueDisplay::drawText(Canvas* canvas, const char* text, Bitmap* picture)
{
    // The flag is cleared even though nothing is painted; otherwise each new value would leave the
    // control due for redrawing for good.
    if (style & StyleNeverDraw) {
        setDirty(false);
        return;
    }
    drawBackground(canvas, picture);
    if (style & (StyleEdgesBackTopLeft | StyleEdgesFrameTopLeft))
        drawEdges(canvas);
    if (!(style & StyleHideText))
        drawLabel(canvas, text ? text : "");
    setDirty(false);
}

void ValueDisplay::drawBackground(Canvas* canvas, Bitmap* picture)
{
    // A picture passed in wins over the control's own background. With either one, the fill and
    // the plain frame below are skipped.
    Bitmap* image = picture ? picture : background.get();
    if (image) {
        if (transparent)
            image->drawMasked(canvas, size, backOffset);
        else
            image->draw(canvas, size, backOffset);
        return;
    }
    if (transparent)
        return;
    canvas->setFillColour(backColour);
    canvas->fillRect(size);
    // With an edge style set, drawEdges draws the outline in two colours instead of this single
    // frame.
    if (!(style & (StyleEdgesBackTopLeft | StyleEdgesFrameTopLeft))) {
        canvas->setPenColour(frameColour);
        canvas->frameRect(size);
    }
}

void ValueDisplay::drawEdges(Canvas* canvas)
{
    // If both edge styles are set, StyleEdgesBackTopLeft decides: backColour goes to the left and
    // top, frameColour to the right and bottom.
    const bool backTopLeft = (style & StyleEdgesBackTopLeft) != 0;
    const int32_t l = size.left, t = size.top, r = size.right, b = size.bottom;
    canvas->setPenColour(backTopLeft ? backColour : frameColour);
    canvas->moveTo({l, b});
    canvas->lineTo({l, t});
    canvas->lineTo({r + 1, t});
    canvas->setPenColour(backTopLeft ? frameColour : backColour);
    // Starts one pixel below the top, so the top right corner keeps the colour of the first
    // stroke.
    canvas->moveTo({r, t + 1});
    canvas->lineTo({r, b});
    canvas->lineTo({l, b});
}

void ValueDisplay::drawLabel(Canvas* canvas, const char* text)
{
    canvas->selectFont(font, 0, fontStyle);
    if (style & StyleShadowText) {
        // The same rectangle moved one pixel right and down: a left edge of 10 becomes 11. It is
        // drawn first so that the label lies over its shadow.
        const Rect shadow{size.left + 1, size.top + 1, size.right + 1, size.bottom + 1};
        canvas->setTextColour(shadowColour);
        canvas->drawTextLine(text, shadow, !textTransparent, alignment);
    }
    canvas->setTextColour(fontColour);
    canvas->drawTextLine(text, size, !textTransparent, alignment);
}

void ValueDisplay::storeColour(Colour& field, Colour colour)
{
    // spare is carried along but never drawn, so it alone is no reason to redraw.
    if (!field.sameRgb(colour))
        setDirty(true);
    // Stored even when the RGB is equal, so that the getter returns the new spare as well.
    field = colour;
}

void ValueDisplay::setFont(FontId newFont)
{
    if (newFont != font)
        setDirty(true);
    font = newFont;
}

void ValueDisplay::setFontColour(Colour colour) { storeColour(fontColour, colour); }
void ValueDisplay::setBackColour(Colour colour) { storeColour(backColour, colour); }
void ValueDisplay::setFrameColour(Colour colour) { storeColour(frameColour, colour); }
void ValueDisplay::setShadowColour(Colour colour) { storeColour(shadowColour, colour); }

void ValueDisplay::setAlignment(TextAlign align)
{
    if (align != alignment)
        setDirty(true);
    alignment = align;
}

void ValueDisplay::setBackOffset(Point& offset) { backOffset = offset; }

void ValueDisplay::setValueToTextWithData(ValueToTextWithData callback, void* data)
{
    // The data pointer is handed to the callback on each draw, so what it points to must live
    // until the callback is replaced. A null callback hands the text back to valueToText.
    valueToTextWithData = callback;
    userData = data;
}

void ValueDisplay::setValueToText(ValueToText callback) { valueToText = callback; }

void ValueDisplay::setStyle(int32_t newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    // This holds for a switch to StyleNeverDraw too: the next drawText then clears the flag
    // without painting.
    setDirty(true);
}

void ValueDisplay::setFontStyle(int32_t newStyle)
{
    if (newStyle != fontStyle)
        setDirty(true);
    fontStyle = newStyle;
}

void ValueDisplay::setTextTransparency(bool on) { textTransparent = on; }
