/*
 * Turns the host callbacks worth recording into text lines and hands them out again as a list or
 * as file bytes. Callers on different threads share the entries, so appending and copying both
 * take the lock.
 */
#include "CallLog.h"

#include <cstdio>

bool CallLog::isRecorded(VstInt32 opcode)
{
    return opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit ||
           opcode == audioMasterIdle;
}

void CallLog::record(VstInt32 opcode, VstInt32 index, float opt)
{
    // The longest line is an automate with a full index and exponent, well under 64 characters.
    // Index 3 with 0.1f gives "automate 3 0.100000001".
    char line[64];
    switch (opcode) {
    case audioMasterAutomate:
        // %.9g gives back the exact float when read again.
        std::snprintf(line, sizeof line, "automate %ld %.9g", static_cast<long>(index), static_cast<double>(opt));
        break;
    case audioMasterBeginEdit:
        std::snprintf(line, sizeof line, "beginEdit %ld", static_cast<long>(index));
        break;
    case audioMasterEndEdit:
        std::snprintf(line, sizeof line, "endEdit %ld", static_cast<long>(index));
        break;
    case audioMasterIdle:
        std::snprintf(line, sizeof line, "idle");
        break;
    default:
        return;
    }
    // Taken only after formatting, so threads wait for no more than the append.
    std::lock_guard<std::mutex> guard(lock);
    entries.emplace_back(line);
}

std::vector<std::string> CallLog::lines() const
{
    std::lock_guard<std::mutex> guard(lock);
    return entries;
}

std::vector<uint8_t> CallLog::text() const
{
    std::vector<uint8_t> text;
    // Works on the copy from lines(), which takes the lock itself; locking here as well would
    // deadlock.
    for (const std::string& line : lines()) {
        text.insert(text.end(), line.begin(), line.end());
        text.push_back('\n');
    }
    return text;
}
