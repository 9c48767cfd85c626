// The editors the X11 tests open: Flickwise's LV2 UI and Linux VST 2 editor,
// both builds; or, with FW_X11_EDITORS=probe, the probe plug-in that proves
// the host alone.
#pragma once

#include "EditorUnderTest.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

struct Subject {
    std::string name;
    std::function<std::unique_ptr<EditorUnderTest>()> make;
    bool flickwise; // the tables hold for it
};

inline void PrintTo(const Subject& s, std::ostream* os) { *os << s.name; }

std::vector<Subject> subjects();
// Where the builds are, from the build tree (FW_X11_* overrides each).
std::string lv2BundlesDir();
std::string vst2Path(const char* variant);
std::string probePath();
