// Finds the editor's picture in a screenshot of the host's plug-in window and
// compares regions of it with the picture the editor should show.
#pragma once

#include "Picture.h"
#include "RenderCheck.h"

#include <vector>

namespace lmms_test {

// Editor pixels; right and bottom are exclusive.
struct Region {
    const char* name;
    int left, top, right, bottom;
};

// Regions of the editor that show the bare background when leap, polarize and
// implode are all 0: everything but the two value displays.
const std::vector<Region>& backgroundRegions();

// The probe plug-in's picture, and its one region: all of it.
Picture probePicture();
const std::vector<Region>& probeRegions();

Verdict checkEditorShot(const Picture& shot, const Picture& expected, const std::vector<Region>& regions);

} // namespace lmms_test
