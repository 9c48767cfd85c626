// Finds the editor's picture in a screenshot of the host's plug-in window and
// compares regions of it with the picture the editor should show.
#pragma once

#include "Picture.h"
#include "fixtures/render/RenderCheck.h"

#include <vector>

namespace lmms_test {

using render_check::Verdict;

// Editor pixels; right and bottom are exclusive.
struct Region {
    const char* name;
    int left, top, right, bottom;
};

// The editor's pictures, as its resource script names them.
struct Artwork {
    Picture background; // 128
    Picture track; // 129
    Picture handle; // 130
};

std::string loadArtwork(const std::string& resourceScript, Artwork& art);

// What the editor shows with polarize and implode at 0 and leap at the given
// value: the background, with the leap fader's handle texture over its track.
Picture editorPicture(const Artwork& art, float leap);

// Regions that the check compares: everything but the two value displays.
const std::vector<Region>& editorRegions();

Verdict checkEditorShot(const Picture& shot, const Picture& expected, const std::vector<Region>& regions);

} // namespace lmms_test
