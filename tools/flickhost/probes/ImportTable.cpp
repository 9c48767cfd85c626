/*
 * Follows the headers of a module mapped in memory to its import descriptors and lists a slot for
 * each function imported by name; replace() then overwrites such a slot. The slots point into the
 * module itself, so they hold only while it stays loaded.
 */
#include "ImportTable.h"

std::vector<ImportTable::Slot> ImportTable::slotsOf(HMODULE module)
{
    std::vector<Slot> slots;
    // An HMODULE is the address the module is mapped at, and the offsets in its headers count from
    // there.
    auto* base = reinterpret_cast<unsigned char*>(module);
    if (!base)
        return slots;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return slots;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE)
        return slots;
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!directory.VirtualAddress || !directory.Size)
        return slots;
    for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         descriptor->Name; ++descriptor) {
        // Without the name table the bound slots no longer say what they import.
        if (!descriptor->OriginalFirstThunk)
            continue;
        const std::string library = reinterpret_cast<const char*>(base + descriptor->Name);
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
        auto* table = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        // The two arrays run in parallel up to a zero entry: names still tells what is imported,
        // table holds the address the loader bound.
        for (; names->u1.AddressOfData; ++names, ++table) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            slots.push_back(
                {library, reinterpret_cast<const char*>(byName->Name), reinterpret_cast<void**>(&table->u1.Function)});
        }
    }
    return slots;
}

void* ImportTable::replace(void** slot, void* replacement)
{
    DWORD old = 0;
    // A null return here means that the slot was left unchanged.
    if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old))
        return nullptr;
    void* previous = *slot;
    *slot = replacement;
    DWORD ignored = 0;
    VirtualProtect(slot, sizeof(void*), old, &ignored);
    FlushInstructionCache(GetCurrentProcess(), slot, sizeof(void*));
    return previous;
}
