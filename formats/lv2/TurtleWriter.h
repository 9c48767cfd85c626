// The Turtle files of a bundle, written from the parameter table and the
// build traits, so that the LV2 description cannot drift from the VST 2 build.
#pragma once

#include "Lv2Traits.h"

#include <string>

struct PluginVersion {
    int minor;
    int micro;
};

std::string manifestTurtle(const Lv2Traits& traits);
std::string descriptionTurtle(const Lv2Traits& traits, PluginVersion version);
std::string presetsTurtle(const Lv2Traits& traits);
