// The small value types and constants that the whole toolkit shares.
#pragma once

#include <cstdint>

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// Pixels of the editor window's client area. Hit tests count all four edges as
// inside; drawing sizes are right - left by bottom - top.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool contains(const Point& p) const { return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom; }
};

// spare is stored and copied with the colour but never reaches GDI.
struct Colour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t spare = 0;

    constexpr uint32_t gdiValue() const
    {
        return static_cast<uint32_t>(red) | (static_cast<uint32_t>(green) << 8) | (static_cast<uint32_t>(blue) << 16);
    }
    constexpr bool sameRgb(const Colour& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

// Masked drawing reads the key; the canvas defaults and the controls read white.
constexpr Colour colourTransparentKey{255, 255, 255, 0};
constexpr Colour colourBlack{0, 0, 0, 0};
constexpr Colour colourWhite{255, 255, 255, 0};
constexpr Colour colourGrey{127, 127, 127, 0};
constexpr Colour colourRed{255, 0, 0, 0};
constexpr Colour colourGreen{0, 255, 0, 0};
constexpr Colour colourBlue{0, 0, 255, 0};
constexpr Colour colourYellow{255, 255, 0, 0};
constexpr Colour colourMagenta{255, 0, 255, 0};
constexpr Colour colourCyan{0, 255, 255, 0};

// Bits read from the asynchronous key state at the moment of asking.
enum MouseButtons : int32_t {
    buttonLeft = 1,
    buttonMiddle = 2,
    buttonRight = 4,
    keyShift = 8,
    keyControl = 16,
    keyAlt = 32,
};

enum FontId : int32_t {
    fontArial12Bold = 0,
    fontArial18,
    fontArial14,
    fontArial12,
    fontArial11,
    fontArial10,
    fontArial9,
    fontSymbol13,
};

enum FontStyle : int32_t {
    textBold = 1,
    textItalic = 2,
    textUnderline = 4,
};

// Every value other than 1 and 2 means left.
enum TextAlign : int32_t {
    alignLeft = 0,
    alignCentre = 1,
    alignRight = 2,
};

enum LinePattern : int32_t {
    lineSolid = 0,
    lineDotted = 1,
};

enum CursorShape : int32_t {
    cursorNormal = 0,
    cursorWait,
    cursorResizeLeftRight,
    cursorResizeUpDown,
    cursorMove,
    cursorResizeNeSw,
    cursorResizeNwSe,
};

enum DropKind : int32_t {
    dropFiles = 0,
    dropText = 1,
};
