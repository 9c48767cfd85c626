/*
 * One zero-initialised tally per kind, shared by the whole program.
 */
#include "GdiCounter.h"

int32_t GdiCounter::counts[GdiCounter::kindCount] = {};
