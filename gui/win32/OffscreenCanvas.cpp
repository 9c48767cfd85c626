#include "gui/OffscreenCanvas.h"

#include "DisplayDC.h"
#include "gui/Frame.h"
#include "MemoryDC.h"

#include <cstdint>

OffscreenCanvas::OffscreenCanvas(Frame* frame, int32_t width, int32_t height, Colour background)
    : Canvas(frame, nullptr, nullptr),
      ownsBitmap(true)
{
    {
        DisplayDC windowContext(frame ? frame->getWindow() : nullptr);
        MemoryDC memoryContext(windowContext);
        memoryBitmap.reset(CreateCompatibleBitmap(windowContext, width, height));
        // Selected for the canvas's whole life; the context goes first on destruction.
        SelectObject(memoryContext, memoryBitmap.get());
        deviceContext = memoryContext.release();
    }
    clearTo(background, Rect{0, 0, width, height});
}

OffscreenCanvas::~OffscreenCanvas()
{
    // Deleting the context lets go of the bitmap and of the canvas's brush, pen
    // and font, so each can be deleted after it.
    MemoryDC::destroy(deviceContext);
    deviceContext = nullptr;
    if (!ownsBitmap)
        memoryBitmap.release();
    memoryBitmap.reset();
}

HBITMAP OffscreenCanvas::getMemoryBitmap() const { return memoryBitmap.as<HBITMAP>(); }

void OffscreenCanvas::copyTo(Canvas* destination, Rect destinationRect, Point source)
{
    HDC target = destination ? destination->getDeviceContext() : nullptr;
    const int64_t width = int64_t{destinationRect.right} - destinationRect.left;
    const int64_t height = int64_t{destinationRect.bottom} - destinationRect.top;
    // GDI would mirror a reversed block instead of copying nothing.
    if (!target || !deviceContext || width <= 0 || height <= 0)
        return;
    BitBlt(target, destinationRect.left, destinationRect.top, destinationRect.width(), destinationRect.height(),
           deviceContext, source.x, source.y, SRCCOPY);
}
