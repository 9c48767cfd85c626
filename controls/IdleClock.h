// Where the tracking idle takes its time from: the system tick count and Sleep,
// unless a test installs its own to drive the 50 and 100 ms rules exactly,
// wrap-around included. GUI thread only.
#pragma once

#include <cstdint>

struct IdleClock {
    uint32_t (*ticks)();
    void (*sleep)(uint32_t milliseconds);
};

const IdleClock& idleClock();
// Null puts the system clock back.
void setIdleClock(const IdleClock* clock);
