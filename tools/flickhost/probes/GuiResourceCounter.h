// Counts what an editor leaves behind: GDI and USER objects, device contexts
// and windows. GetGuiResources gives the process's GDI and USER object counts
// where the system implements it (Windows; Wine answers "not implemented").
// Everywhere, the counter also patches the plug-in module's import table for
// the GDI functions that create objects (pens, brushes, fonts, bitmaps, DCs,
// regions, palettes, LoadBitmap, LoadImage and CopyImage of bitmaps) and those
// that delete them, and for GetDC/GetWindowDC/GetDCEx and ReleaseDC, and keeps
// the set of the plug-in's live handles. Windows are counted by enumeration.
// One counter at a time.
#pragma once

#include "ImportHooks.h"

#include <windows.h>

#include <memory>

class GuiResourceCounter {
public:
    struct Counts {
        long gdiObjects = -1; // GetGuiResources, or -1 where unavailable
        long userObjects = -1; // likewise
        long pluginGdiObjects = 0;
        long pluginDcs = 0;
        long windows = 0;
    };

    explicit GuiResourceCounter(HMODULE module);
    ~GuiResourceCounter();
    GuiResourceCounter(const GuiResourceCounter&) = delete;
    GuiResourceCounter& operator=(const GuiResourceCounter&) = delete;

    Counts now() const;
    // How many GDI imports of the plug-in are watched.
    size_t watchedFunctions() const;

    // Every window of this process: top-level, message-only and their descendants.
    static long processWindows();

private:
    std::unique_ptr<ImportHooks> hooks; // only while this is the one counter
};
