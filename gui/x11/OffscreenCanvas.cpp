// The offscreen canvas on X11: a pixmap of the Frame window's depth on the
// editor's own Display, copied to the window in one request.
#include "gui/OffscreenCanvas.h"

#include "Protocol.h"
#include "XLibrary.h"
#include "gui/Frame.h"

OffscreenCanvas::OffscreenCanvas(Frame* frame, int32_t width, int32_t height, Colour background)
    : Canvas(frame, nullptr, 0),
      memoryBitmap(),
      ownsBitmap(true)
{
    const XLibrary* x = xlib();
    const DrawTarget* window = frame ? &frame->getNative().target : nullptr;
    // Without a window there is no Display to make a pixmap on: nothing is drawn.
    if (!x || !window || !window->display || !frame->getWindow() || width <= 0 || height <= 0 ||
        width > kProtocolLimit || height > kProtocolLimit)
        return;
    memoryBitmap.pixmap = x->XCreatePixmap(window->display, window->drawable, static_cast<unsigned>(width),
                                           static_cast<unsigned>(height), static_cast<unsigned>(window->depth));
    memoryBitmap.target = *window;
    memoryBitmap.target.drawable = memoryBitmap.pixmap;
    deviceContext = &memoryBitmap.target;
    native.gc = x->XCreateGC(window->display, memoryBitmap.pixmap, 0, nullptr);
    clearTo(background, Rect{0, 0, width, height});
}

OffscreenCanvas::~OffscreenCanvas()
{
    const XLibrary* x = xlib();
    if (!x || !memoryBitmap.pixmap)
        return;
    Display* display = memoryBitmap.target.display;
    // What draws on the pixmap goes before it; the Canvas part then finds
    // nothing left to free, and no target of ours, which is gone by then.
    if (native.font)
        x->XftFontClose(display, native.font);
    native.font = nullptr;
    if (native.text)
        x->XftDrawDestroy(native.text);
    native.text = nullptr;
    if (native.gc)
        x->XFreeGC(display, native.gc);
    native.gc = nullptr;
    if (ownsBitmap)
        x->XFreePixmap(display, memoryBitmap.pixmap);
    memoryBitmap.pixmap = 0;
    deviceContext = nullptr;
}

NativeImage OffscreenCanvas::getMemoryBitmap() const { return nullptr; }

void OffscreenCanvas::copyTo(Canvas* destination, Rect destinationRect, Point source)
{
    const XLibrary* x = xlib();
    const DrawTarget* target = destination ? destination->getDeviceContext() : nullptr;
    Rect sent;
    if (!x || !memoryBitmap.pixmap || !target || target->display != memoryBitmap.target.display ||
        !protocolRect(destinationRect, sent) || source.x < -kProtocolLimit || source.x > kProtocolLimit ||
        source.y < -kProtocolLimit || source.y > kProtocolLimit)
        return;
    // The block keeps its source point when the destination is cut.
    const int32_t sx = source.x + (sent.left - destinationRect.left);
    const int32_t sy = source.y + (sent.top - destinationRect.top);
    GC gc = x->XCreateGC(target->display, target->drawable, 0, nullptr);
    x->XCopyArea(target->display, memoryBitmap.pixmap, target->drawable, gc, sx, sy,
                 static_cast<unsigned>(sent.width()), static_cast<unsigned>(sent.height()), sent.left, sent.top);
    x->XFreeGC(target->display, gc);
}
