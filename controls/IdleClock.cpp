/*
 * Holds the clock in use, which starts as the system clock and is never null.
 */
#include "IdleClock.h"

#include "gui/SystemServices.h"

namespace {

constexpr IdleClock systemClock{systemTicks, systemSleep};
const IdleClock* current = &systemClock;

} // namespace

const IdleClock& idleClock() { return *current; }

void setIdleClock(const IdleClock* clock) { current = clock ? clock : &systemClock; }
