// The import address table of a loaded module: every function it imports by
// name, with the slot through which its code calls it. Replacing a slot's
// pointer redirects the module's calls, and only that module's.
// Not covered: imports by ordinal, delay-loaded imports, and functions the
// module looks up itself with GetProcAddress.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class ImportTable {
public:
    struct Slot {
        std::string library;
        std::string function;
        void** address;
    };

    static std::vector<Slot> slotsOf(HMODULE module);
    // Writes a new pointer into a slot (the table may be read-only) and returns the old one.
    static void* replace(void** slot, void* replacement);
};
