/*
 * Counts a context from its creation until destroy(), which the destructor uses too.
 */
#include "MemoryDC.h"

#include "GdiCounter.h"

#include <utility>

MemoryDC::MemoryDC(HDC compatibleWith) : context(CreateCompatibleDC(compatibleWith))
{
    if (context)
        GdiCounter::taken(GdiCounter::memoryContext);
}

MemoryDC::~MemoryDC() { destroy(context); }

// The context stays counted as live until destroy() gets it.
HDC MemoryDC::release() { return std::exchange(context, nullptr); }

void MemoryDC::destroy(HDC released)
{
    if (!released)
        return;
    DeleteDC(released);
    GdiCounter::given(GdiCounter::memoryContext);
}
