// Checks one LMMS render of the plug-in against the reference model applied to
// LMMS's dry render of the same input: every frame, exact float equality.
#pragma once

#include "fixtures/render/WavFile.h"

#include <optional>
#include <string>

namespace lmms_test {

struct EffectSettings {
    bool stereo = true;
    // Unset: the project leaves the parameter at the plug-in's default.
    std::optional<float> leap, polarize, implode;
};

struct Verdict {
    bool passed = false;
    std::string report;
};

// The float that reaches the plug-in from a parameter value in a project
// ("0:leap:0.1").
float parseProjectValue(const std::string& text);

Verdict checkRender(const WavFile& dry, const WavFile& wet, const EffectSettings& settings);

} // namespace lmms_test
