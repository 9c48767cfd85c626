// How many GDI objects and device contexts this toolkit holds at the moment.
// Counting is compiled in only for a test build (FW_GDI_COUNT defined for every
// source of it), where a test checks that the numbers come back to where they
// were; in the plug-in every call is empty.
#pragma once

#include <cstdint>

class GdiCounter {
public:
    enum Kind : int32_t { object, memoryContext, windowContext, kindCount };

#ifdef FW_GDI_COUNT
    static constexpr bool enabled = true;
#else
    static constexpr bool enabled = false;
#endif

    static void taken(Kind kind)
    {
        if constexpr (enabled)
            ++counts[kind];
    }
    static void given(Kind kind)
    {
        if constexpr (enabled)
            --counts[kind];
    }
    static int32_t live(Kind kind) { return counts[kind]; }

private:
    static int32_t counts[kindCount];
};
