// What the heap and GUI counters share: a table of hooks by function name,
// patched into one module's import table and restored on destruction. A hook
// calls on the function it replaced through its ImportOriginal slot.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct ImportHook {
    const char* name;
    void* replacement;
    void** original;
};

// Tag keeps each table's slots apart; Id is the hook's place in its table.
template <typename Tag, int Id> struct ImportOriginal {
    static inline void* pointer = nullptr;
};

class ImportHooks {
public:
    // Patches every import of module that a hook names. One original per hook:
    // a second library exporting the same name stays unwatched.
    ImportHooks(HMODULE module, const ImportHook* hooks, size_t count);
    ~ImportHooks();
    ImportHooks(const ImportHooks&) = delete;
    ImportHooks& operator=(const ImportHooks&) = delete;

    // "malloc (msvcrt.dll)", ... : the imports now patched.
    const std::vector<std::string>& watched() const { return names; }

private:
    std::vector<std::pair<void**, void*>> patched;
    std::vector<std::string> names;
};
