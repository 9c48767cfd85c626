// Replaces the global allocation functions of the whole test program. While the
// gate is open it counts the calls, keeps the size of each allocation, and can
// make one chosen allocation fail as a full heap does: a throwing new throws
// std::bad_alloc, a nothrow new returns null. Not for two threads at once.
#pragma once

#include <cstddef>

namespace FailingHeap {

// Starts counting from zero; the allocation numbered failAt (from 1) fails, none when 0.
void open(int failAt = 0);
void close();

int allocations();
// Every free while the gate is open, of any block.
int frees();
// Allocations made while the gate was open and not given back since.
int liveBlocks();
bool failureHappened();
// The size asked for by allocation number n (from 1); the first kLoggedSizes are kept.
constexpr int kLoggedSizes = 256;
std::size_t sizeOf(int n);

} // namespace FailingHeap
