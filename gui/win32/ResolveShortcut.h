// Shell shortcuts among dropped files are handed on as their targets.
#pragma once

#include <cstdint>

// The size of every dropped file name buffer, terminating zero included.
constexpr int32_t kDropNameSize = 1024;

// For a path ending in ".lnk" (any case): writes the short form of the link's
// target into out (outSize characters with the zero) and returns true. On any
// failure returns false and leaves out as it was. Needs COM on the calling thread.
bool resolveShortcut(const char* path, char* out, int32_t outSize = kDropNameSize);
