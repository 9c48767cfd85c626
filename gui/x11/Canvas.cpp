// The canvas on X11: a GC of the editor's own Display for lines and fills,
// Xft (fontconfig and FreeType) for text, in Liberation Sans, Arial's metric
// twin. GDI's rules are kept: a line leaves out its end point, fillRect fills
// exactly the inside of frameRect's outline, text is one line centred
// vertically and clipped to its rectangle.
#include "gui/Canvas.h"

#include "PixelFormat.h"
#include "PointerState.h"
#include "Protocol.h"
#include "XLibrary.h"
#include "gui/FontTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Saturates at the largest int32_t, where adding one would overflow; drawTextLine steps its left
// edge with it.
int32_t onePast(int32_t edge) { return edge == std::numeric_limits<int32_t>::max() ? edge : edge + 1; }

// GDI's cosmetic dotted pen: three pixels on, three off.
constexpr int32_t kDotRun = 3;
constexpr int32_t kMaxFontSize = 1000;

// Any face other than Arial goes to fontconfig under its own name.
const char* familyOf(const FontSpec& font)
{
    return std::strcmp(font.face, "Arial") == 0 ? "Liberation Sans" : font.face;
}

// Reads target without a null check, so callers test native.gc first: the constructor leaves it
// null when there is no target.
unsigned long pixelOf(const DrawTarget* target, Colour colour)
{
    return PixelFormat(static_cast<const Visual*>(target->visual)).pixelOf(colour.red, colour.green, colour.blue);
}

} // namespace

Canvas::Canvas(Frame* frame, const DrawTarget* deviceContext, NativeWindow window)
    : deviceContext(deviceContext),
      window(window),
      frame(frame),
      native()
{
    // A null gc marks a canvas that cannot draw; lineTo, fillRect and drawTextLine all test it
    // before they touch the display.
    const XLibrary* x = xlib();
    if (deviceContext && deviceContext->display && x)
        native.gc = x->XCreateGC(deviceContext->display, deviceContext->drawable, 0, nullptr);
}

Canvas::~Canvas()
{
    // The display outlives the canvas and stays open. What is freed here is what this canvas made
    // on it: the font, the Xft drawing context and the GC, each only if it came into being.
    const XLibrary* x = xlib();
    if (!x || !deviceContext)
        return;
    if (native.font)
        x->XftFontClose(deviceContext->display, native.font);
    if (native.text)
        x->XftDrawDestroy(native.text);
    if (native.gc)
        x->XFreeGC(deviceContext->display, native.gc);
}

void Canvas::moveTo(Point p) { native.position = p; }

// Every pixel from the current position up to, not including, p.
void Canvas::lineTo(Point p)
{
    const Point from = native.position;
    // The position moves on before any early return, so a chain of lineTo calls continues from the
    // right place even when one segment draws nothing.
    native.position = p;
    const XLibrary* x = xlib();
    if (!native.gc || !x)
        return;
    // Widened first, because the difference of two int32_t values may not fit in 32 bits.
    const int64_t dx = int64_t{p.x} - from.x, dy = int64_t{p.y} - from.y;
    // One step per pixel along the longer axis leaves no gaps: from (0,0) to (5,2) there are 5
    // steps, i = 0 to 4, and p itself would be i = 5.
    const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    // Zero steps would divide by zero below; the upper bound limits the loop and the memory
    // reserved for its points.
    if (steps == 0 || steps > 4 * kProtocolLimit)
        return;
    std::vector<XPoint> points;
    points.reserve(static_cast<size_t>(steps));
    for (int64_t i = 0; i < steps; ++i) {
        // Steps 0 to 2 are drawn, 3 to 5 skipped, 6 to 8 drawn. The count starts afresh with each
        // lineTo.
        if (linePattern == lineDotted && (i / kDotRun) % 2 == 1)
            continue;
        // Rounded to the nearest pixel, halves away from the start.
        const int64_t px = from.x + (dx * i + (dx >= 0 ? steps / 2 : -(steps / 2))) / steps;
        // With dy = 2 over 5 steps the half is 2, so i = 0 to 4 gives (2, 4, 6, 8, 10) / 5, rows
        // 0, 0, 1, 1, 2. Division truncates towards zero, so the half takes the sign of the
        // distance; dy = -2 then gives the mirror image.
        const int64_t py = from.y + (dy * i + (dy >= 0 ? steps / 2 : -(steps / 2))) / steps;
        // Tested before the cast to short, and point by point, so the part of a long line that
        // lies within the limit is still drawn.
        if (px < -kProtocolLimit || px > kProtocolLimit || py < -kProtocolLimit || py > kProtocolLimit)
            continue;
        points.push_back(XPoint{static_cast<short>(px), static_cast<short>(py)});
    }
    if (points.empty())
        return;
    // Lines, fills, text backgrounds and underlines share one GC, so each sets the foreground just
    // before its own request.
    x->XSetForeground(deviceContext->display, native.gc, pixelOf(deviceContext, penColour));
    x->XDrawPoints(deviceContext->display, deviceContext->drawable, native.gc, points.data(),
                   static_cast<int>(points.size()), CoordModeOrigin);
}

// Columns left + 1 to right - 1, rows top + 1 to bottom - 1.
void Canvas::fillRect(Rect r)
{
    const XLibrary* x = xlib();
    // An extent below 2 leaves no pixel between the edges. Passing this test also means that left
    // + 1 and top + 1 cannot overflow.
    if (!native.gc || !x || int64_t{r.right} - r.left < 2 || int64_t{r.bottom} - r.top < 2)
        return;
    Rect inside;
    // Right and bottom are exclusive and stay as they are: {10, 10, 14, 13} becomes {11, 11, 14,
    // 13}, a fill 3 wide and 2 high.
    if (!protocolRect(Rect{r.left + 1, r.top + 1, r.right, r.bottom}, inside))
        return;
    x->XSetForeground(deviceContext->display, native.gc, pixelOf(deviceContext, fillColour));
    x->XFillRectangle(deviceContext->display, deviceContext->drawable, native.gc, inside.left, inside.top,
                      static_cast<unsigned>(inside.width()), static_cast<unsigned>(inside.height()));
}

void Canvas::setPenColour(Colour colour)
{
    penColour = colour;
    makePen();
}

void Canvas::setLinePattern(LinePattern pattern)
{
    linePattern = pattern;
    makePen();
}

// Lines take the pen's colour and pattern when they are drawn.
void Canvas::makePen() {}

// Serves fillRect and also the background of opaque text.
void Canvas::setFillColour(Colour colour) { fillColour = colour; }

// Read when text is drawn, for the glyphs and their underline alike.
void Canvas::setTextColour(Colour colour) { textColour = colour; }

// Size and underline are recorded even without a display. With one, the font is opened through a
// fontconfig pattern, and if that fails the previous font stays in use.
void Canvas::selectFont(FontId id, int32_t size, int32_t style)
{
    fontId = validFontId(id);
    const FontSpec& entry = kFontTable[fontId];
    fontSize = size == 0 ? entry.defaultSize : size;
    // Underlining is no part of the font pattern; drawTextLine draws the line itself from this
    // flag.
    native.underline = (style & textUnderline) != 0;
    const XLibrary* x = xlib();
    if (!deviceContext || !deviceContext->display || !x)
        return;
    // GDI takes a negative height as the character height and a positive one
    // as the cell height; both are near enough the pixel size here.
    int64_t pixels = fontSize < 0 ? -int64_t{fontSize} : fontSize;
    // A size of -12 gives 12 pixels and 5000 gives 1000. The negation above is done in 64 bits,
    // since the lowest int32_t has no positive counterpart.
    pixels = pixels < 1 ? 1 : pixels > kMaxFontSize ? kMaxFontSize : pixels;
    const bool bold = (style & textBold) || entry.alwaysBold;
    char name[128];
    std::snprintf(name, sizeof name, "%s:pixelsize=%d:weight=%s:slant=%s", familyOf(entry), static_cast<int>(pixels),
                  bold ? "bold" : "regular", (style & textItalic) ? "italic" : "roman");
    XftFont* made = x->XftFontOpenName(deviceContext->display, DefaultScreen(deviceContext->display), name);
    if (!made)
        return;
    // The old font is closed only once its replacement is open, so a failed request never leaves
    // the canvas without one it had.
    if (native.font)
        x->XftFontClose(deviceContext->display, native.font);
    native.font = made;
}

void Canvas::drawTextLine(const char* text, Rect r, bool opaque, TextAlign align)
{
    const XLibrary* x = xlib();
    if (!text || !native.gc || !x)
        return;
    // Text drawn before any font is open gets the current id and size with style 0, so without
    // underline.
    if (!native.font)
        selectFont(fontId, fontSize, 0);
    if (!native.font)
        return;
    Display* display = deviceContext->display;
    // The text is placed by box and cut by clip, so trimming to the protocol's range does not
    // shift centred or right-aligned text.
    Rect box = r;
    if (align != alignCentre && align != alignRight)
        box.left = onePast(box.left);
    Rect clip;
    if (!protocolRect(box, clip))
        return;

    // The cap keeps the length within int and bounds the work for one line.
    const int length = static_cast<int>(std::strlen(text) > 4096 ? 4096 : std::strlen(text));
    // The texts are ANSI; Xft's 8-bit calls read them as Latin-1.
    const FcChar8* bytes = reinterpret_cast<const FcChar8*>(text);
    XGlyphInfo extents{};
    x->XftTextExtents8(display, native.font, bytes, length, &extents);
    // The advance, not the inked width, so trailing spaces count in alignment, background and
    // underline.
    const int64_t width = extents.xOff;
    const int64_t lineHeight = native.font->ascent + native.font->descent;
    // With a box from 20 to 40, ascent 11 and descent 3, top is 20 + (20 - 14) / 2 = 23 and the
    // baseline 34. A line taller than the box gives a negative difference and sticks out on both
    // sides until clipped.
    const int64_t top = box.top + (int64_t{box.bottom} - box.top - lineHeight) / 2;
    int64_t left = box.left;
    if (align == alignCentre)
        left = box.left + (int64_t{box.right} - box.left - width) / 2;
    else if (align == alignRight)
        left = box.right - width;
    const int64_t baseline = top + native.font->ascent;
    if (left < -kProtocolLimit || left > kProtocolLimit || baseline < -kProtocolLimit || baseline > kProtocolLimit)
        return;

    if (opaque) {
        // Only the text's own cell is filled, not the whole rectangle. The clip set on the Xft
        // drawing context does not apply to the GC, so the cell is cut to it here.
        const Rect cell = intersection(clip, Rect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                                                  static_cast<int32_t>(left + width),
                                                  static_cast<int32_t>(top + lineHeight)});
        // An empty intersection must not reach the unsigned casts, where a negative width would
        // turn huge.
        if (cell.right > cell.left && cell.bottom > cell.top) {
            x->XSetForeground(display, native.gc, pixelOf(deviceContext, fillColour));
            x->XFillRectangle(display, deviceContext->drawable, native.gc, cell.left, cell.top,
                              static_cast<unsigned>(cell.width()), static_cast<unsigned>(cell.height()));
        }
    }
    // Made once and kept for later calls; the destructor releases it.
    if (!native.text)
        native.text = x->XftDrawCreate(display, deviceContext->drawable, static_cast<Visual*>(deviceContext->visual),
                                       deviceContext->colormap);
    if (!native.text)
        return;
    XRectangle area{static_cast<short>(clip.left), static_cast<short>(clip.top),
                    static_cast<unsigned short>(clip.width()), static_cast<unsigned short>(clip.height())};
    // The drawing context keeps its clip between calls, so each call has to replace the one
    // before.
    x->XftDrawSetClipRectangles(native.text, 0, 0, &area, 1);
    // Multiplying by 257 spreads 8 bits over 16: 255 becomes 65535 and 128 becomes 32896. Alpha is
    // full.
    const XRenderColor ink{static_cast<unsigned short>(textColour.red * 257),
                           static_cast<unsigned short>(textColour.green * 257),
                           static_cast<unsigned short>(textColour.blue * 257), 0xffff};
    // Once allocated, the colour must reach XftColorFree at the end, so no return may come in
    // between.
    XftColor colour{};
    if (!x->XftColorAllocValue(display, static_cast<Visual*>(deviceContext->visual), deviceContext->colormap, &ink,
                               &colour))
        return;
    x->XftDrawString8(native.text, &colour, native.font, static_cast<int>(left), static_cast<int>(baseline), bytes,
                      length);
    if (native.underline) {
        // One row directly below the baseline, as wide as the text's advance.
        const Rect line = intersection(clip,
                                       Rect{static_cast<int32_t>(left), static_cast<int32_t>(baseline + 1),
                                            static_cast<int32_t>(left + width), static_cast<int32_t>(baseline + 2)});
        if (line.right > line.left && line.bottom > line.top) {
            x->XSetForeground(display, native.gc, colour.pixel);
            x->XFillRectangle(display, deviceContext->drawable, native.gc, line.left, line.top,
                              static_cast<unsigned>(line.width()), 1);
        }
    }
    x->XftColorFree(display, static_cast<Visual*>(deviceContext->visual), deviceContext->colormap, &colour);
}

// A canvas made for an input event answers with that event's buttons, which may differ from the
// state by the time a view asks. Others ask the server and get 0 if it cannot be asked.
int32_t Canvas::pollMouseButtons()
{
    if (native.eventButtons >= 0)
        return native.eventButtons;
    const XLibrary* x = xlib();
    if (!deviceContext || !deviceContext->display || !x)
        return 0;
    Window root, child;
    int rootX, rootY, windowX, windowY;
    unsigned int state = 0;
    // XQueryPointer needs a window to measure from; without one the root serves, and positions are
    // then relative to the screen.
    const Window asked = window ? window : DefaultRootWindow(deviceContext->display);
    if (!x->XQueryPointer(deviceContext->display, asked, &root, &child, &rootX, &rootY, &windowX, &windowY, &state))
        return 0;
    return buttonsFromState(state);
}

// Leaves out untouched when there is no display or the query fails, so callers should give it a
// value first.
void Canvas::pollMousePosition(Point& out)
{
    if (native.eventButtons >= 0) {
        out = native.eventPosition;
        return;
    }
    const XLibrary* x = xlib();
    if (!deviceContext || !deviceContext->display || !x)
        return;
    Window root, child;
    int rootX, rootY, windowX, windowY;
    unsigned int state = 0;
    const Window asked = window ? window : DefaultRootWindow(deviceContext->display);
    if (x->XQueryPointer(deviceContext->display, asked, &root, &child, &rootX, &rootY, &windowX, &windowY, &state))
        out = Point{windowX - windowOrigin.x, windowY - windowOrigin.y};
}

// The host's thread is never held in a loop of ours: a window canvas's drag
// goes on in the Frame's events.
bool Canvas::followsDragsByEvents() const { return frame != nullptr; }

const DrawTarget* Canvas::getDeviceContext() const { return deviceContext; }

NativeWindow Canvas::getWindow() const { return window; }

Frame* Canvas::getFrame() const { return frame; }
