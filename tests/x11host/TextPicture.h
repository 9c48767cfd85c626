// Text drawn by Xft into a pixmap, in Liberation Sans as the editor's displays
// use it, over a given background: the model the displays are compared with.
// The string is the test's own literal, never one of the product's texts.
#pragma once

#include "Pixels.h"

#include <X11/Xlib.h>

#include <string>

struct TextStyle {
    const char* family = "Liberation Sans";
    double pixelSize = 18.0;
    Rgb colour{0, 0, 0};
};

// background with text centred in it on one line, as the server draws it.
Pixels drawnText(Display* display, const Pixels& background, const std::string& text,
                 const TextStyle& style = TextStyle{});
