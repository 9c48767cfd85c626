#include "gui/Canvas.h"

#include "gui/FontTable.h"
#include "MouseInput.h"
#include "SelectedObject.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// GDI takes 32-bit coordinates; one past an edge must not overflow.
int32_t onePast(int32_t edge) { return edge == std::numeric_limits<int32_t>::max() ? edge : edge + 1; }

constexpr struct {
    int virtualKey;
    int32_t bit;
} kPolledKeys[] = {
    {VK_LBUTTON, buttonLeft}, {VK_MBUTTON, buttonMiddle}, {VK_RBUTTON, buttonRight},
    {VK_SHIFT, keyShift},     {VK_CONTROL, keyControl},   {VK_MENU, keyAlt},
};

} // namespace

Canvas::Canvas(Frame* frame, HDC deviceContext, HWND window)
    : deviceContext(deviceContext),
      window(window),
      frame(frame),
      native()
{
    if (deviceContext) {
        native.savedBrush = GetCurrentObject(deviceContext, OBJ_BRUSH);
        native.savedPen = GetCurrentObject(deviceContext, OBJ_PEN);
        native.savedFont = GetCurrentObject(deviceContext, OBJ_FONT);
        SetBkMode(deviceContext, TRANSPARENT);
    }
    RECT screen;
    if (window && GetWindowRect(window, &screen))
        windowOrigin = Point{screen.left, screen.top};
    if (deviceContext) {
        setPenColour(penColour);
        setLinePattern(linePattern);
        setFillColour(fillColour);
        setTextColour(textColour);
    }
}

Canvas::~Canvas()
{
    // Put back what we found before our own objects are deleted by their owners.
    if (native.savedBrush)
        SelectObject(deviceContext, native.savedBrush);
    if (native.savedPen)
        SelectObject(deviceContext, native.savedPen);
    if (native.savedFont)
        SelectObject(deviceContext, native.savedFont);
}

void Canvas::moveTo(Point p) { MoveToEx(deviceContext, p.x, p.y, nullptr); }

void Canvas::lineTo(Point p) { LineTo(deviceContext, p.x, p.y); }

void Canvas::fillRect(Rect r)
{
    // Nothing lies strictly inside a rectangle less than two pixels wide or
    // high; GDI would swap the edges of a reversed one and paint it.
    if (int64_t{r.right} - r.left < 2 || int64_t{r.bottom} - r.top < 2)
        return;
    // A null-pen Rectangle leaves out its right and bottom edges, so one more on
    // every side fills columns left + 1 to right - 1 and rows top + 1 to bottom - 1.
    SelectedObject nullPen(deviceContext, GetStockObject(NULL_PEN));
    Rectangle(deviceContext, r.left + 1, r.top + 1, onePast(r.right), onePast(r.bottom));
}

void Canvas::setPenColour(Colour colour)
{
    penColour = colour;
    makePen();
}

void Canvas::setLinePattern(LinePattern pattern)
{
    linePattern = pattern;
    native.penStyle = pattern == lineDotted ? PS_DOT : PS_SOLID;
    makePen();
}

void Canvas::makePen()
{
    LOGPEN record{};
    record.lopnStyle = static_cast<UINT>(native.penStyle);
    record.lopnWidth = POINT{lineWidth, lineWidth};
    record.lopnColor = penColour.gdiValue();
    HPEN made = CreatePenIndirect(&record);
    // Without a new pen the old one stays selected, so it must stay alive too.
    if (!made)
        return;
    SelectObject(deviceContext, made);
    native.pen.reset(made);
}

void Canvas::setFillColour(Colour colour)
{
    fillColour = colour;
    SetBkColor(deviceContext, colour.gdiValue());
    LOGBRUSH record{};
    record.lbStyle = BS_SOLID;
    record.lbColor = colour.gdiValue();
    record.lbHatch = 0;
    HBRUSH made = CreateBrushIndirect(&record);
    if (!made)
        return;
    SelectObject(deviceContext, made);
    native.brush.reset(made);
}

void Canvas::setTextColour(Colour colour)
{
    textColour = colour;
    SetTextColor(deviceContext, colour.gdiValue());
}

void Canvas::selectFont(FontId id, int32_t size, int32_t style)
{
    fontId = validFontId(id);
    const FontSpec& entry = kFontTable[fontId];
    fontSize = size == 0 ? entry.defaultSize : size;

    LOGFONTA record{};
    // Negative asks GDI for that character height in pixels.
    record.lfHeight = fontSize == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -fontSize;
    record.lfWeight = (style & textBold) || entry.alwaysBold ? FW_BOLD : FW_NORMAL;
    record.lfItalic = (style & textItalic) ? 1 : 0;
    record.lfUnderline = (style & textUnderline) ? 1 : 0;
    record.lfPitchAndFamily = entry.decorative ? DEFAULT_PITCH | FF_DECORATIVE : VARIABLE_PITCH | FF_SWISS;
    record.lfClipPrecision = CLIP_STROKE_PRECIS;
    record.lfOutPrecision = OUT_STRING_PRECIS;
    record.lfQuality = DEFAULT_QUALITY;
    record.lfCharSet = ANSI_CHARSET;
    std::strncpy(record.lfFaceName, entry.face, LF_FACESIZE - 1);

    HFONT made = CreateFontIndirectA(&record);
    if (!made)
        return;
    SelectObject(deviceContext, made);
    native.font.reset(made);
}

void Canvas::drawTextLine(const char* text, Rect r, bool opaque, TextAlign align)
{
    SetBkMode(deviceContext, opaque ? OPAQUE : TRANSPARENT);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    RECT box{r.left, r.top, r.right, r.bottom};
    if (align == alignCentre)
        format |= DT_CENTER;
    else if (align == alignRight)
        format |= DT_RIGHT;
    else
        box.left = onePast(box.left);
    if (text)
        DrawTextA(deviceContext, text, -1, &box, format);
    SetBkMode(deviceContext, TRANSPARENT);
}

int32_t Canvas::pollMouseButtons()
{
    int32_t buttons = 0;
    for (const auto& key : kPolledKeys)
        if (MouseInput::keyState(key.virtualKey) & 0x8000)
            buttons |= key.bit;
    return buttons;
}

void Canvas::pollMousePosition(Point& out)
{
    POINT screen{};
    if (MouseInput::cursorPosition(screen))
        out = Point{screen.x - windowOrigin.x, screen.y - windowOrigin.y};
}

// Windows drags poll in a loop inside the button-down message.
bool Canvas::followsDragsByEvents() const { return false; }

HDC Canvas::getDeviceContext() const { return deviceContext; }

HWND Canvas::getWindow() const { return window; }

Frame* Canvas::getFrame() const { return frame; }
