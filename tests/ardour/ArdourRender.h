// Checks of Ardour's exports of one session: a render through a plug-in
// against the reference model run on the dry export, and a render that must
// equal the dry export, or be silent.
#pragma once

#include "fixtures/render/Recording.h"

#include <string>

namespace ardour_test {

struct Settings {
    float leap = 0.0f;
    float polarize = 0.5f;
    float implode = 0.0f;
};

struct Verdict {
    bool passed = false;
    std::string report;
};

// Ardour runs a plug-in from the moment it is inserted, transport stopped or
// not, so the export starts somewhere in the flip pattern: the first flipped
// frame may be any of 0 to 81. Every other frame must be the model's.
Verdict checkEffect(const Recording& dry, const Recording& wet, const Settings& settings);

Verdict checkUnchanged(const Recording& dry, const Recording& wet);

// Every frame silent, where the dry export is not: a plug-in set to mute.
Verdict checkSilent(const Recording& dry, const Recording& wet);

} // namespace ardour_test
