// Owns one memory device context and deletes it when it goes. GUI thread only.
#pragma once

#include <windows.h>

class MemoryDC {
public:
    // A memory context compatible with compatibleWith (the screen when null).
    explicit MemoryDC(HDC compatibleWith);
    ~MemoryDC();
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    HDC get() const { return context; }
    operator HDC() const { return context; }

    // Gives the context up without deleting it; hand it back to destroy() later.
    HDC release();
    // Deletes a context that release() gave up.
    static void destroy(HDC released);

private:
    HDC context;
};
