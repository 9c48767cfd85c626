// What the editor window should show, worked out from the DLL's own pictures,
// and what it does show, read back from the window. Text is compared by where
// its ink lies, never glyph by glyph.
#pragma once

#include "Artwork.h"
#include "fixtures/win/PixelReader.h"

#include <windows.h>

#include <string>

struct EditorPictures {
    explicit EditorPictures(HMODULE module);
    art::Picture background, track, handle, implode, link;
};

struct EditorState {
    float leap = 0.0f;
    float polarize = 0.5f;
    float implode = 0.0f;
    bool implodePressed = false;
    bool linkPressed = false;
};

// The whole 417 x 403 picture, displays without their text.
art::Picture expectedEditor(const EditorPictures& pictures, const EditorState& state);

PixelReader grabEditor(HWND editorWindow);
// "" when shot equals expected everywhere outside the two displays, else the
// first difference (or the size, for a picture of another size).
std::string differenceOutsideDisplays(const PixelReader& shot, const art::Picture& expected);
std::string differenceOutsideDisplays(const art::Picture& shot, const art::Picture& expected);
// "" when shot equals expected inside r (half-open), else the first difference.
std::string differenceIn(const PixelReader& shot, const art::Picture& expected, Rect r);

// Half-open bounding box of the pixels in area that differ from the background; empty when none.
Rect inkOf(const PixelReader& shot, Rect area, const art::Picture& background);
// Where text lands when drawn as a display draws it: Arial 18, black, centred.
Rect inkOfText(const std::string& text, Rect area, const art::Picture& background);
std::string leapText(float value);
std::string polarizeText(float value);

std::string describe(const Rect& r);
