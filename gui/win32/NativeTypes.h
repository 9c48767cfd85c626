// The Windows back end's handles, and the parts of the toolkit's objects that
// hold GDI and window state. The shared headers in gui/ include this file by
// its bare name; the build puts this folder on their include path.
#pragma once

#include "GdiObject.h"
#include "gui/GuiTypes.h"

#include <windows.h>

#include <cstdint>

class DropTarget;

using NativeWindow = HWND;
using NativeContext = HDC;
using NativeImage = HBITMAP;

// The window that the host hands to effEditOpen.
inline NativeWindow nativeWindowFromHost(void* ptr) { return static_cast<HWND>(ptr); }

// A Canvas's own pen, brush and font, and what it found selected and puts back.
struct CanvasNative {
    GdiObject brush;
    GdiObject pen;
    GdiObject font;
    HGDIOBJ savedBrush = nullptr;
    HGDIOBJ savedPen = nullptr;
    HGDIOBJ savedFont = nullptr;
    int32_t penStyle = PS_SOLID;
};

// The resource's GDI image and, after the first masked draw, its mask.
struct BitmapNative {
    GdiObject image;
    GdiObject mask;
};

// An offscreen canvas's memory bitmap.
using OffscreenNative = GdiObject;

struct FrameNative {
    HCURSOR savedCursor = nullptr;
    // Our own reference to the registered target, so it can be cut off from the
    // Frame before the registration goes, even if OLE still holds it.
    DropTarget* dropTarget = nullptr;
    // Set while the Frame holds a class registration, which outlives a window
    // that the host destroyed first.
    bool classRegistered = false;
};

// A monochrome bitmap of image's size: 1 exactly where image has the key colour.
HBITMAP buildMask(HDC deviceContext, HBITMAP image, Colour key);
