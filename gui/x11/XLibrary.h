// Xlib and Xft, loaded when the first editor window opens rather than linked:
// a plug-in library must load and process audio on a machine that has no X
// libraries at all. The table holds one pointer per function the back end
// calls, with the function's own type.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>

// X.h names a query class CursorShape, which is the toolkit's enum.
#undef CursorShape

// The lists are laid out by hand: the formatter never settles on a macro of calls.
// clang-format off
#define FW_XLIB_FUNCTIONS(F)                                                  \
    F(XOpenDisplay) F(XCloseDisplay) F(XGetWindowAttributes) F(XCreateWindow) \
    F(XSetWMNormalHints) F(XMapWindow) F(XSync) F(XFlush)                     \
    F(XPending) F(XNextEvent) F(XQueryPointer) F(XCreateGC)                   \
    F(XFreeGC) F(XSetForeground) F(XFillRectangle) F(XDrawPoints)             \
    F(XCreateImage) F(XPutImage) F(XCreatePixmap) F(XFreePixmap)              \
    F(XCopyArea) F(XCreateBitmapFromData) F(XSetClipMask) F(XSetClipOrigin)   \
    F(XCreateFontCursor) F(XDefineCursor) F(XFreeCursor) F(XSetErrorHandler)

#define FW_XFT_FUNCTIONS(F)                                                             \
    F(XftFontOpenName) F(XftFontClose) F(XftDrawCreate) F(XftDrawDestroy)               \
    F(XftDrawSetClipRectangles) F(XftColorAllocValue) F(XftColorFree) F(XftDrawString8) \
    F(XftTextExtents8)
// clang-format on

struct XLibrary {
#define FW_X_POINTER(name) decltype(&::name) name = nullptr;
    FW_XLIB_FUNCTIONS(FW_X_POINTER)
    FW_XFT_FUNCTIONS(FW_X_POINTER)
#undef FW_X_POINTER
};

// Loaded once per process and kept; null when either library or any of its
// functions is missing, and every editor then opens without a window.
const XLibrary* xlib();
