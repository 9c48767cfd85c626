/*
 * Keeps two sets of live handles, GDI objects and window DCs, by hooking the functions in one
 * module's import table that create and free them. A hook calls the original first and changes a
 * set only if that call succeeded, so a set's size is the number of handles made through the hooks
 * and not yet freed through them. now() combines both sizes with the system's own counts and a
 * walk over the process's windows. The sets are file-wide because the hooks have no object to
 * reach.
 */
#include "GuiResourceCounter.h"

#include <atomic>
#include <iterator>
#include <mutex>
#include <set>
#include <string>

namespace {

enum class Resource { gdiObject, windowDc };

struct Gui;
template <int Id> using Original = ImportOriginal<Gui, Id>;

std::atomic<bool> active{false};
// Guards both sets, since the hooks run on whichever thread calls them.
std::mutex lock;
std::set<void*> liveObjects;
std::set<void*> liveDcs;

void track(Resource kind, void* handle)
{
    std::lock_guard<std::mutex> guard(lock);
    (kind == Resource::gdiObject ? liveObjects : liveDcs).insert(handle);
}

// Erasing a handle that is not in the set does nothing, so freeing an object made before the hooks
// went in leaves the count as it was.
void untrack(Resource kind, void* handle)
{
    std::lock_guard<std::mutex> guard(lock);
    (kind == Resource::gdiObject ? liveObjects : liveDcs).erase(handle);
}

template <int Id, typename R, typename... A> R callOriginal(A... args)
{
    return reinterpret_cast<R(WINAPI*)(A...)>(Original<Id>::pointer)(args...);
}

// For creators whose return value alone tells whether something was made; a null handle is passed
// on untracked.
template <int Id, Resource Kind, typename R, typename... A> R WINAPI createHook(A... args)
{
    const R result = callOriginal<Id, R, A...>(args...);
    if (result)
        track(Kind, reinterpret_cast<void*>(result));
    return result;
}

// The hooks that do more than note what they made, as a call for any id.
template <int Id> struct DeleteHook {
    // Serves both DeleteObject and DeleteDC: each instantiation has its own Id and so its own
    // original. A failed delete leaves the handle in the set, where it still counts as live.
    static BOOL WINAPI call(HGDIOBJ object)
    {
        const BOOL deleted = callOriginal<Id, BOOL, HGDIOBJ>(object);
        if (deleted)
            untrack(Resource::gdiObject, object);
        return deleted;
    }
};

template <int Id> struct ReleaseDcHook {
    static int WINAPI call(HWND window, HDC dc)
    {
        const int released = callOriginal<Id, int, HWND, HDC>(window, dc);
        if (released)
            untrack(Resource::windowDc, dc);
        return released;
    }
};

// LoadImage and CopyImage make GDI objects only for bitmaps, and shared images are never deleted.
template <typename Name> struct LoadImageHook {
    // special() takes a template with a single int parameter, so the string type is fixed in the
    // outer template and the id left open in this one.
    template <int Id> struct With {
        static HANDLE WINAPI call(HINSTANCE instance, Name name, UINT type, int cx, int cy, UINT flags)
        {
            const HANDLE image = callOriginal<Id, HANDLE, HINSTANCE, Name, UINT, int, int, UINT>(instance, name, type,
                                                                                                 cx, cy, flags);
            if (image && type == IMAGE_BITMAP && !(flags & LR_SHARED))
                track(Resource::gdiObject, image);
            return image;
        }
    };
};

template <int Id> struct CopyImageHook {
    static HANDLE WINAPI call(HANDLE source, UINT type, int cx, int cy, UINT flags)
    {
        const HANDLE image = callOriginal<Id, HANDLE, HANDLE, UINT, int, int, UINT>(source, type, cx, cy, flags);
        if (image && type == IMAGE_BITMAP)
            track(Resource::gdiObject, image);
        return image;
    }
};

template <int Id, Resource Kind, typename R, typename... A> ImportHook maker(const char* name)
{
    return {name, reinterpret_cast<void*>(&createHook<Id, Kind, R, A...>), &Original<Id>::pointer};
}

template <int Id, template <int> class Hook> ImportHook special(const char* name)
{
    return {name, reinterpret_cast<void*>(&Hook<Id>::call), &Original<Id>::pointer};
}

constexpr Resource G = Resource::gdiObject;
constexpr Resource D = Resource::windowDc;

// Each hook's id is its place in the table, counted by the preprocessor.
constexpr int kFirstId = __COUNTER__ + 1;
#define MAKE(name, kind, ...) maker<__COUNTER__ - kFirstId, kind, __VA_ARGS__>(name)
// Draws from the same sequence as MAKE, so the ids run on without a gap where the table switches
// between the two macros.
#define HOOK(name, hook) special<__COUNTER__ - kFirstId, hook>(name)

// The kind picks the set, which must be the one that the freeing function erases from: a
// CreateCompatibleDC handle ends in DeleteDC and counts as a GDI object, a GetDC handle ends in
// ReleaseDC and counts as a window DC.
const ImportHook kHooks[] = {
    MAKE("CreateCompatibleDC", G, HDC, HDC),
    MAKE("CreateDCA", G, HDC, LPCSTR, LPCSTR, LPCSTR, const DEVMODEA*),
    MAKE("CreateDCW", G, HDC, LPCWSTR, LPCWSTR, LPCWSTR, const DEVMODEW*),
    MAKE("CreateCompatibleBitmap", G, HBITMAP, HDC, int, int),
    MAKE("CreateBitmap", G, HBITMAP, int, int, UINT, UINT, const void*),
    MAKE("CreateBitmapIndirect", G, HBITMAP, const BITMAP*),
    MAKE("CreateDIBitmap", G, HBITMAP, HDC, const BITMAPINFOHEADER*, DWORD, const void*, const BITMAPINFO*, UINT),
    MAKE("CreateDIBSection", G, HBITMAP, HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD),
    MAKE("CreatePen", G, HPEN, int, int, COLORREF),
    MAKE("CreatePenIndirect", G, HPEN, const LOGPEN*),
    MAKE("ExtCreatePen", G, HPEN, DWORD, DWORD, const LOGBRUSH*, DWORD, const DWORD*),
    MAKE("CreateSolidBrush", G, HBRUSH, COLORREF),
    MAKE("CreateHatchBrush", G, HBRUSH, int, COLORREF),
    MAKE("CreatePatternBrush", G, HBRUSH, HBITMAP),
    MAKE("CreateBrushIndirect", G, HBRUSH, const LOGBRUSH*),
    MAKE("CreateDIBPatternBrushPt", G, HBRUSH, const void*, UINT),
    MAKE("CreateFontA", G, HFONT, int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
         LPCSTR),
    MAKE("CreateFontW", G, HFONT, int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
         LPCWSTR),
    MAKE("CreateFontIndirectA", G, HFONT, const LOGFONTA*),
    MAKE("CreateFontIndirectW", G, HFONT, const LOGFONTW*),
    MAKE("CreateRectRgn", G, HRGN, int, int, int, int),
    MAKE("CreateRectRgnIndirect", G, HRGN, const RECT*),
    MAKE("CreateRoundRectRgn", G, HRGN, int, int, int, int, int, int),
    MAKE("CreateEllipticRgn", G, HRGN, int, int, int, int),
    MAKE("CreateEllipticRgnIndirect", G, HRGN, const RECT*),
    MAKE("CreatePolygonRgn", G, HRGN, const POINT*, int, int),
    MAKE("CreatePalette", G, HPALETTE, const LOGPALETTE*),
    MAKE("CreateHalftonePalette", G, HPALETTE, HDC),
    MAKE("LoadBitmapA", G, HBITMAP, HINSTANCE, LPCSTR),
    MAKE("LoadBitmapW", G, HBITMAP, HINSTANCE, LPCWSTR),
    HOOK("LoadImageA", LoadImageHook<LPCSTR>::With),
    HOOK("LoadImageW", LoadImageHook<LPCWSTR>::With),
    HOOK("CopyImage", CopyImageHook),
    HOOK("DeleteObject", DeleteHook),
    HOOK("DeleteDC", DeleteHook),
    MAKE("GetDC", D, HDC, HWND),
    MAKE("GetWindowDC", D, HDC, HWND),
    MAKE("GetDCEx", D, HDC, HWND, HRGN, DWORD),
    HOOK("ReleaseDC", ReleaseDcHook),
};

#undef MAKE
#undef HOOK
static_assert(static_cast<size_t>(__COUNTER__ - kFirstId) == std::size(kHooks), "the ids count the hooks");

// EnumChildWindows descends to children of children by itself, so this only adds one. TRUE keeps
// the enumeration going.
BOOL CALLBACK countChild(HWND, LPARAM count)
{
    ++*reinterpret_cast<long*>(count);
    return TRUE;
}

// Skips windows of other processes. A window with two children, one of which has a child of its
// own, adds 4.
BOOL CALLBACK countTopLevel(HWND window, LPARAM count)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
        ++*reinterpret_cast<long*>(count);
        EnumChildWindows(window, countChild, count);
    }
    return TRUE;
}

long systemCount(DWORD which)
{
    // A result of 0 is either a true count or a failure. Clearing the last error first tells them
    // apart: 0 with an error set becomes -1, 0 without one stays 0.
    SetLastError(0);
    const DWORD count = GetGuiResources(GetCurrentProcess(), which);
    return count == 0 && GetLastError() != 0 ? -1 : static_cast<long>(count);
}

} // namespace

GuiResourceCounter::GuiResourceCounter(HMODULE module)
{
    if (active.exchange(true))
        return;
    {
        // Handles left over from an earlier counter would otherwise show up in this one's counts.
        std::lock_guard<std::mutex> guard(lock);
        liveObjects.clear();
        liveDcs.clear();
    }
    hooks = std::make_unique<ImportHooks>(module, kHooks, std::size(kHooks));
}

GuiResourceCounter::~GuiResourceCounter()
{
    if (!hooks)
        return;
    // Unpatches first: once active is false another counter may patch the table, and it must find
    // the real functions there.
    hooks.reset();
    active = false;
}

size_t GuiResourceCounter::watchedFunctions() const { return hooks ? hooks->watched().size() : 0; }

GuiResourceCounter::Counts GuiResourceCounter::now() const
{
    Counts counts;
    counts.gdiObjects = systemCount(GR_GDIOBJECTS);
    counts.userObjects = systemCount(GR_USEROBJECTS);
    {
        std::lock_guard<std::mutex> guard(lock);
        counts.pluginGdiObjects = static_cast<long>(liveObjects.size());
        counts.pluginDcs = static_cast<long>(liveDcs.size());
    }
    counts.windows = processWindows();
    return counts;
}

long GuiResourceCounter::processWindows()
{
    long count = 0;
    EnumWindows(countTopLevel, reinterpret_cast<LPARAM>(&count));
    // EnumWindows leaves out message-only windows, so they are walked as children of HWND_MESSAGE,
    // each call continuing after the window found before.
    for (HWND window = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExA(HWND_MESSAGE, window, nullptr, nullptr))
        countTopLevel(window, reinterpret_cast<LPARAM>(&count));
    return count;
}
