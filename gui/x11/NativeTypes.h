// The X11 back end's handles, and the parts of the toolkit's objects that hold
// X state. The shared headers in gui/ include this file by its bare name; the
// build puts this folder on their include path. No X header is included here,
// so that Xlib's macros (None, Bool, Status) stay out of the shared code.
#pragma once

#include "gui/GuiTypes.h"

#include <cstdint>
#include <vector>

struct _XDisplay;
struct _XGC;
struct _XftDraw;
struct _XftFont;

// An X window id; 0 is none.
using NativeWindow = unsigned long;

// The window that the host hands to effEditOpen or to an LV2 UI as ui:parent:
// the window id itself, carried in a pointer.
inline NativeWindow nativeWindowFromHost(void* ptr)
{
    return static_cast<NativeWindow>(reinterpret_cast<uintptr_t>(ptr));
}

// What a canvas draws on: a window or pixmap of the editor's own Display.
struct DrawTarget {
    _XDisplay* display = nullptr;
    unsigned long drawable = 0;
    void* visual = nullptr; // Visual*, whose type Xlib cannot forward-declare
    unsigned long colormap = 0;
    int depth = 0;
};
using NativeContext = const DrawTarget*;

// A picture's decoded pixels (0x00RRGGBB, rows top-down) or its mask bytes.
using NativeImage = const void*;

struct CanvasNative {
    _XGC* gc = nullptr;
    // Made on the first text drawn, with the font of the last selectFont.
    _XftDraw* text = nullptr;
    _XftFont* font = nullptr;
    bool underline = false;
    Point position;
    // The input event the canvas was made for: its buttons and keys, and where
    // it happened. Without one (-1) the server is asked at the moment of asking.
    int32_t eventButtons = -1;
    Point eventPosition;
};

struct BitmapNative {
    std::vector<uint32_t> pixels;
    // 1 where the picture has the key colour; built on the first masked draw.
    std::vector<uint8_t> mask;
};

struct OffscreenNative {
    unsigned long pixmap = 0;
    DrawTarget target;
};

struct FrameNative {
    // The editor's own connection, opened with the window and closed with it:
    // never the host's, and never used from the audio thread.
    _XDisplay* display = nullptr;
    DrawTarget target;
    unsigned long arrowCursor = 0;
    unsigned long linkCursor = 0;
    unsigned long shapeCursor = 0;
    // Whether the link cursor shows, over a view that is a link.
    bool overLink = false;
};
