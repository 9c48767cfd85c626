// What the editor window should show, worked out from the DLL's own pictures,
// and what it does show, read back from the window. Text is drawn by the system
// in the same font for comparison, as tests/gui's text tests do.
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

// The picture with text drawn into a display's rectangle by the system itself,
// as a display draws it: Arial 18, black, centred on one line. What the editor
// shows there must be these pixels exactly, so "57 samples" is not "58 samples".
art::Picture withDisplayText(const art::Picture& picture, Rect area, const std::string& text);

// The texts of the two displays, written out by the test.
struct DisplayTexts {
    const char* leap;
    const char* polarize;
};
// The whole editor with its display texts.
art::Picture expectedEditor(const EditorPictures& pictures, const EditorState& state, const DisplayTexts& texts);

std::string describe(const Rect& r);
