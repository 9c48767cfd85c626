#include "VerticalFader.h"

#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Frame.h"
#include "gui/OffscreenCanvas.h"

#include <cfloat>
#include <cstdint>

namespace {

// Host values are stored unclamped, so a product may be NaN or far out of range;
// converting those to an integer or a float would be undefined.
constexpr double kMaxOffset = 1.0e9;

int64_t truncateOffset(double product)
{
    if (product >= -kMaxOffset && product <= kMaxOffset)
        return static_cast<int64_t>(product); // truncates toward zero, as the layout expects
    if (product > kMaxOffset)
        return static_cast<int64_t>(kMaxOffset);
    if (product < -kMaxOffset)
        return -static_cast<int64_t>(kMaxOffset);
    return 0; // NaN
}

int32_t toInt32(int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

float toFloat(double v)
{
    if (v > FLT_MAX)
        return FLT_MAX;
    if (v < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(v); // NaN stays NaN; clampValue deals with it
}

} // namespace

VerticalFader::VerticalFader(const Rect& size, ValueListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                             Bitmap* handle, Bitmap* track, const Point& backgroundOffset, int32_t style)
    : Control(size, listener, tag, track),
      backgroundOffset(backgroundOffset),
      handleOffset{0, 0},
      handle(handle),
      handleWidth(handle ? handle->getWidth() : 1),
      handleHeight(handle ? handle->getHeight() : 1),
      minPos(minPos),
      maxPos(maxPos),
      style(style),
      handleTop(maxPos),
      lowLimit(minPos - size.top),
      highLimit(handleHeight + maxPos - size.top),
      width(size.right - size.left),
      height(size.bottom - size.top),
      fineDivisor(10.0f),
      transparentHandle(true),
      clickAnywhere(true)
{
}

VerticalFader::~VerticalFader() = default;

Rect VerticalFader::handleRect() const
{
    // Held as a float on purpose: 1 - 0.8f is just below 0.2, which puts the top of a
    // 185-pixel travel at 36, not 37.
    const float p = (style & StyleMinAtTop) ? value : 1.0f - value;
    const int64_t travel = static_cast<int64_t>(maxPos) - minPos;
    int64_t top = truncateOffset(static_cast<double>(travel) * p) + handleOffset.y;
    if (top < lowLimit)
        top = lowLimit;
    int64_t bottom = top + handleHeight;
    if (bottom > highLimit)
        bottom = highLimit;
    return Rect{handleOffset.x, toInt32(top), toInt32(static_cast<int64_t>(handleOffset.x) + handleWidth),
                toInt32(bottom)};
}

// GUI thread. Track and handle meet offscreen so the window never shows one without the other.
void VerticalFader::draw(Canvas* canvas)
{
    const Rect handleArea = handleRect();
    {
        OffscreenCanvas offscreen(frame, width, height, colourBlack);
        if (background) {
            const Rect whole{0, 0, width, height};
            if (transparent)
                background->drawMasked(&offscreen, whole, backgroundOffset);
            else
                background->draw(&offscreen, whole, backgroundOffset);
        }
        // A value far out of range can push the top past the upper limit: nothing to draw then.
        const bool handleVisible = handleArea.bottom > handleArea.top && handleArea.right > handleArea.left;
        if (handle && handleVisible) {
            if (transparentHandle)
                handle->drawMasked(&offscreen, handleArea, Point{0, 0});
            else
                handle->draw(&offscreen, handleArea, Point{0, 0});
        }
        if (canvas)
            offscreen.copyTo(canvas, size, Point{0, 0});
    }
    handleTop = toInt32(static_cast<int64_t>(size.top) + handleArea.top);
    setDirty(false);
}

bool VerticalFader::findAnchor(const Point& where, int32_t& anchor) const
{
    if (clickAnywhere) {
        anchor = handleHeight / 2 + minPos - 1;
        return true;
    }
    const int64_t x = where.x, y = where.y;
    const bool onHandle = size.left <= x && x <= static_cast<int64_t>(size.left) + handleWidth && handleTop <= y &&
                          y <= static_cast<int64_t>(handleTop) + handleHeight;
    if (!onHandle)
        return false;
    // Keep the grip point: the handle does not jump under the pointer.
    anchor = toInt32(static_cast<int64_t>(minPos) + (y - handleTop));
    return true;
}

void VerticalFader::notifyIfChanged(Canvas* canvas)
{
    if (isDirty() && listener)
        listener->valueChanged(canvas, this);
}

// GUI thread, inside the button-down message. On Windows it returns when the
// left button is up; on X11 at once, and the drag goes on in trackMouse.
void VerticalFader::mouseDown(Canvas* canvas, Point& where)
{
    if (!mouseEnabled || !canvas)
        return;
    const int32_t buttons = canvas->pollMouseButtons();
    if (buttons == (buttonLeft | keyControl)) {
        value = getDefaultValue();
        notifyIfChanged(canvas);
        return;
    }
    if (!(buttons & buttonLeft))
        return;
    int32_t anchor = 0;
    if (!findAnchor(where, anchor))
        return;
    track(canvas, where, anchor, buttons);
}

void VerticalFader::track(Canvas* canvas, Point& where, int32_t anchor, int32_t buttons)
{
    dragAnchor = anchor;
    fineBase = value;
    rememberedButtons = buttons;
    if (frame)
        frame->beginParameterEdit(tag);
    if (canvas->followsDragsByEvents()) {
        // The press is the first pass; the window's moves and release bring the rest.
        if (trackMouse(canvas, where, canvas->pollMouseButtons()) && frame)
            frame->followDrag(this);
        return;
    }
    for (int32_t state = canvas->pollMouseButtons(); state & buttonLeft; state = canvas->pollMouseButtons()) {
        trackStep(canvas, where, state);
        canvas->pollMousePosition(where);
        idleWhileTracking();
    }
    endDrag();
}

bool VerticalFader::trackMouse(Canvas* canvas, Point& where, int32_t buttons)
{
    if (!(buttons & buttonLeft) || !canvas) {
        endDrag();
        return false;
    }
    trackStep(canvas, where, buttons);
    return true;
}

void VerticalFader::trackStep(Canvas* canvas, const Point& where, int32_t state)
{
    // Shift newly down fixes the base where the value is, so the handle does not jump.
    if (state != rememberedButtons && (state & keyShift)) {
        rememberedButtons = state;
        fineBase = value;
    } else if (!(state & keyShift)) {
        fineBase = value;
    }
    const float travel = static_cast<float>(static_cast<int64_t>(maxPos) - minPos);
    const double fraction = (static_cast<double>(where.y) - dragAnchor) / travel;
    double next = (style & StyleMinAtBottom) ? 1.0 - fraction : fraction;
    if (state & keyShift)
        next = fineBase + (next - fineBase) / fineDivisor;
    value = toFloat(next);
    clampValue();
    notifyIfChanged(canvas);
}

void VerticalFader::endDrag()
{
    if (frame)
        frame->endParameterEdit(tag);
}

// GUI thread. The position is not used: the wheel acts on the value alone.
bool VerticalFader::wheelTurned(Canvas* canvas, Point&, float distance)
{
    if (!mouseEnabled || !canvas)
        return false;
    const int32_t buttons = canvas->pollMouseButtons();
    double step = static_cast<double>(distance) * wheelStep;
    if (buttons & keyShift)
        step *= 0.1f;
    value = toFloat(value + step);
    clampValue();
    notifyIfChanged(canvas);
    return true;
}

void VerticalFader::setTransparentHandle(bool on) { transparentHandle = on; }
void VerticalFader::setClickAnywhere(bool on) { clickAnywhere = on; }
bool VerticalFader::getClickAnywhere() { return clickAnywhere; }
void VerticalFader::setHandleOffset(Point& offset) { handleOffset = offset; }

void VerticalFader::setHandle(Bitmap* newHandle) { handle.reset(newHandle); }

Bitmap* VerticalFader::getHandle() { return handle.get(); }
void VerticalFader::setFineDivisor(float divisor) { fineDivisor = divisor; }
float VerticalFader::getFineDivisor() { return fineDivisor; }
