#include "IdleClock.h"

#include <windows.h>

namespace {

uint32_t systemTicks() { return GetTickCount(); }

void systemSleep(uint32_t milliseconds) { Sleep(milliseconds); }

constexpr IdleClock systemClock{systemTicks, systemSleep};
const IdleClock* current = &systemClock;

} // namespace

const IdleClock& idleClock() { return *current; }

void setIdleClock(const IdleClock* clock) { current = clock ? clock : &systemClock; }
