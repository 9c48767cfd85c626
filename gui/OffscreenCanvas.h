// A canvas over a memory bitmap compatible with a Frame's window, copied to the
// window in one block so that it never shows a half-drawn state.
#pragma once

#include "Canvas.h"

// Its memory bitmap matches the Frame's window; with no Frame or no window
// (yet, or any more) it matches the display, which a window's bitmap also does.
class OffscreenCanvas : public Canvas {
public:
    OffscreenCanvas(Frame* frame, int32_t width, int32_t height, Colour background);
    ~OffscreenCanvas() override;

    void copyTo(Canvas* destination, Rect destinationRect, Point source);

    NativeImage getMemoryBitmap() const;

private:
    OffscreenNative memoryBitmap;
    bool ownsBitmap;
};
