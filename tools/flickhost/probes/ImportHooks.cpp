/*
 * Matches a module's named imports against a table of hooks, swaps in the replacements and puts
 * the saved pointers back on destruction.
 */
#include "ImportHooks.h"

#include "ImportTable.h"

ImportHooks::ImportHooks(HMODULE module, const ImportHook* hooks, size_t count)
{
    std::vector<bool> taken(count, false);
    for (const ImportTable::Slot& slot : ImportTable::slotsOf(module)) {
        for (size_t i = 0; i < count; ++i) {
            if (taken[i] || slot.function != hooks[i].name)
                continue;
            // Saved before the slot is patched, because another thread may enter the hook at once
            // and needs the original.
            void* original = *slot.address;
            *hooks[i].original = original;
            if (!ImportTable::replace(slot.address, hooks[i].replacement))
                continue;
            taken[i] = true;
            patched.emplace_back(slot.address, original);
            names.push_back(slot.function + " (" + slot.library + ")");
        }
    }
}

ImportHooks::~ImportHooks()
{
    for (const auto& entry : patched)
        ImportTable::replace(entry.first, entry.second);
}
