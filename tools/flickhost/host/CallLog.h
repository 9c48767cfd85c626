// A record of the host callbacks that report the user's work: automation,
// gesture begin and end, and idle. One line per call, in arrival order:
//   automate INDEX VALUE | beginEdit INDEX | endEdit INDEX | idle
#pragma once

#include "vst/AEffect.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CallLog {
public:
    // Any thread. Other opcodes are not recorded.
    void record(VstInt32 opcode, VstInt32 index, float opt);
    std::vector<std::string> lines() const;
    // The lines as a file holds them, each ended by a newline.
    std::vector<uint8_t> text() const;

    static bool isRecorded(VstInt32 opcode);

private:
    mutable std::mutex lock;
    std::vector<std::string> entries;
};
