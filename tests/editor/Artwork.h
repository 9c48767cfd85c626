// The editor's five pictures as the DLL carries them: the raw resource header,
// and every pixel decoded from the resource's own palette (no GDI involved), so
// tests can compare what the editor draws with what it was given.
#pragma once

#include "gui/GuiTypes.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace art {

enum Id : int32_t { kBackground = 128, kTrack = 129, kHandle = 130, kImplode = 131, kLink = 132 };

constexpr Rect kLeapFader{67, 66, 112, 255};
constexpr Rect kPolarizeFader{185, 66, 230, 255};
constexpr Rect kImplodeButton{299, 66, 352, 259};
constexpr Rect kLinkButton{40, 322, 382, 362};
constexpr Rect kLeapDisplay{35, 287, 145, 305};
constexpr Rect kPolarizeDisplay{153, 287, 263, 305};
constexpr int32_t kImplodeImageHeight = 193;
constexpr int32_t kTravel = 185;

struct Header {
    bool found = false;
    bool usEnglish = false;
    BITMAPINFOHEADER info{};
    int32_t paletteEntries = 0;
};

// Half-open pixel grid, row 0 at the top, whatever order the file stores.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Colour> pixels;

    Colour at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The block of this picture whose top-left corner is (x, y).
    Picture crop(int32_t x, int32_t y, int32_t w, int32_t h) const;
    int32_t distinctColours() const;
    bool operator==(const Picture& other) const;
};

Header readHeader(HMODULE module, int32_t id);
// Decodes the resource's DIB; an empty picture when it is missing or not 4/8 bits.
Picture decode(HMODULE module, int32_t id);

bool isWhite(Colour c);
bool isGrey(Colour c);
int32_t lightness(Colour c);

// What a fader shows at a value: the track, with the handle's non-white pixels
// from the row its top lands on (trunc(185 x (1 - value)), as the fader computes it).
Picture faderAt(const Picture& track, const Picture& handle, float value);

} // namespace art
