/*
 * Renders the expected picture of a text display. The background is copied into an off-screen
 * pixmap, Xft draws the text over it on the server, and the result is read back as Pixels. The
 * background must not be empty, because X has no pixmaps of zero size.
 */
#include "TextPicture.h"

#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>

Pixels drawnText(Display* display, const Pixels& background, const std::string& text, const TextStyle& style)
{
    Pixels out;
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    const unsigned w = static_cast<unsigned>(background.width), h = static_cast<unsigned>(background.height);
    Pixmap pixmap = XCreatePixmap(display, DefaultRootWindow(display), w, h, static_cast<unsigned>(depth));
    // The new pixmap's contents are undefined and get overwritten; the image is fetched for its
    // depth and row layout, which then suit XPutImage.
    XImage* image = XGetImage(display, pixmap, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!image) {
        XFreePixmap(display, pixmap);
        return out;
    }
    for (int y = 0; y < background.height; ++y)
        for (int x = 0; x < background.width; ++x) {
            const Rgb p = background.at(x, y);
            // Assumes a visual with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so
            // 18, 52, 86 becomes 0x123456. The read-back below relies on the same layout.
            XPutPixel(image, x, y, (static_cast<unsigned long>(p.r) << 16) | (p.g << 8) | p.b);
        }
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, w, h);
    XDestroyImage(image);

    XftFont* font = XftFontOpen(display, screen, XFT_FAMILY, XftTypeString, style.family, XFT_PIXEL_SIZE, XftTypeDouble,
                                style.pixelSize, nullptr);
    XftDraw* draw = XftDrawCreate(display, pixmap, visual, DefaultColormap(display, screen));
    // If the font or the draw object is missing, the background comes back without text.
    if (font && draw) {
        // XRender channels have 16 bits, and 257 maps 255 exactly to 65535.
        XRenderColor rc{static_cast<unsigned short>(style.colour.r * 257),
                        static_cast<unsigned short>(style.colour.g * 257),
                        static_cast<unsigned short>(style.colour.b * 257), 0xffff};
        XftColor colour{};
        XftColorAllocValue(display, visual, DefaultColormap(display, screen), &rc, &colour);
        const auto* bytes = reinterpret_cast<const FcChar8*>(text.c_str());
        const int length = static_cast<int>(text.size());
        XGlyphInfo extents{};
        XftTextExtentsUtf8(display, font, bytes, length, &extents);
        // Centred as a GDI single line with DT_CENTER | DT_VCENTER: the advance
        // across, the font's ascent plus descent down.
        const int x = (background.width - extents.xOff) / 2;
        // Xft positions text by its baseline. For height 30, ascent 17 and descent 4, the line
        // starts at (30 - 21) / 2 = 4 and the baseline is at 21.
        const int y = (background.height - (font->ascent + font->descent)) / 2 + font->ascent;
        XftDrawStringUtf8(draw, &colour, font, x, y, bytes, length);
        XftColorFree(display, visual, DefaultColormap(display, screen), &colour);
    }
    if (draw)
        XftDrawDestroy(draw);
    if (font)
        XftFontClose(display, font);
    XFreeGC(display, gc);
    XImage* result = XGetImage(display, pixmap, 0, 0, w, h, AllPlanes, ZPixmap);
    XFreePixmap(display, pixmap);
    if (!result)
        return out;
    out.width = background.width;
    out.height = background.height;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const unsigned long p = XGetPixel(result, x, y);
            out.pixels.push_back(
                Rgb{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
        }
    XDestroyImage(result);
    return out;
}
