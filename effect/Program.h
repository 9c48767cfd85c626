// The effect's one program (preset): its name, over the parameter table's
// defaults. The VST 2 build starts with it, the LV2 bundles ship it as a preset.
#pragma once

inline constexpr char kProgramName[] = "vevuzu";
