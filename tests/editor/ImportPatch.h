// Points one imported function of a loaded module at a replacement, through the
// module's import address table, and puts the original back when it goes. The
// replacement calls the real function: tests use it to count what the plug-in
// asks of the system (pictures loaded, GDI objects made), not to fake it.
#pragma once

#include <windows.h>

class ImportPatch {
public:
    ImportPatch(HMODULE module, const char* importedDll, const char* function, void* replacement);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    explicit operator bool() const { return slot != nullptr; }

private:
    void** slot;
    void* original;
};
