// The capability strings that hosts commonly ask plug-ins about with effCanDo.
#pragma once

// In columns, laid out by hand.
// clang-format off
inline constexpr const char* kCommonCapabilities[] = {
    "sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
    "offline",       "midiProgramNames", "bypass",           "plugAsChannelInsert", "plugAsSend",
    "mixDryWet",     "noRealTime",       "multipass",        "metapass",            "1in1out",
    "1in2out",       "2in1out",          "2in2out",          "2in4out",             "4in2out",
    "4in4out",       "4in8out",          "8in4out",          "8in8out",             "conformsToWindowRules",
};
// clang-format on
