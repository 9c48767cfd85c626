/*
 * Finds the address table entry through which a loaded module calls one named import, and swaps
 * the pointer in it. Construction searches for the entry, saves its present value and writes the
 * replacement; destruction writes the saved value back. A failed search leaves a null slot, and
 * then neither step writes anything. The slot lies inside the module's image, so the module must
 * stay loaded until the patch is gone.
 */
#include "ImportPatch.h"

#include <cstdint>
#include <cstring>

namespace {

void write(void** slot, void* value)
{
    DWORD protection = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection))
        return;
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    FlushInstructionCache(GetCurrentProcess(), slot, sizeof *slot);
}

void** findSlot(HMODULE module, const char* importedDll, const char* function)
{
    auto* base = reinterpret_cast<uint8_t*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    if (!module || dos->e_magic != IMAGE_DOS_SIGNATURE)
        return nullptr;
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return nullptr;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
        if (_stricmp(reinterpret_cast<char*>(base + d->Name), importedDll) != 0)
            continue;
        // The loader overwrites the address table with real addresses, so names are read from the
        // parallel table where there is one. Both advance together, entry for entry.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++addresses) {
            // An ordinal import carries a number, not the offset of a name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&addresses->u1.Function);
        }
    }
    return nullptr;
}

} // namespace

ImportPatch::ImportPatch(HMODULE module, const char* importedDll, const char* function, void* replacement)
    : slot(findSlot(module, importedDll, function)),
      original(nullptr)
{
    if (!slot)
        return;
    original = *slot;
    write(slot, replacement);
}

ImportPatch::~ImportPatch()
{
    if (slot)
        write(slot, original);
}
