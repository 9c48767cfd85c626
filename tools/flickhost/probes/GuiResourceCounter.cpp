#include "GuiResourceCounter.h"

#include "ImportTable.h"

#include <atomic>
#include <iterator>
#include <mutex>
#include <set>
#include <string>

namespace {

enum class Resource { gdiObject, windowDc };

template <int Id>
struct Original {
    static inline void* pointer = nullptr;
};

std::atomic<bool> active{false};
std::mutex lock;
std::set<void*> liveObjects;
std::set<void*> liveDcs;

void track(Resource kind, void* handle)
{
    std::lock_guard<std::mutex> guard(lock);
    (kind == Resource::gdiObject ? liveObjects : liveDcs).insert(handle);
}

void untrack(Resource kind, void* handle)
{
    std::lock_guard<std::mutex> guard(lock);
    (kind == Resource::gdiObject ? liveObjects : liveDcs).erase(handle);
}

template <int Id, typename R, typename... A>
R callOriginal(A... args)
{
    return reinterpret_cast<R(WINAPI*)(A...)>(Original<Id>::pointer)(args...);
}

template <int Id, Resource Kind, typename R, typename... A>
R WINAPI createHook(A... args)
{
    const R result = callOriginal<Id, R, A...>(args...);
    if (result)
        track(Kind, reinterpret_cast<void*>(result));
    return result;
}

template <int Id>
BOOL WINAPI deleteHook(HGDIOBJ object)
{
    const BOOL deleted = callOriginal<Id, BOOL, HGDIOBJ>(object);
    if (deleted)
        untrack(Resource::gdiObject, object);
    return deleted;
}

template <int Id>
int WINAPI releaseDcHook(HWND window, HDC dc)
{
    const int released = callOriginal<Id, int, HWND, HDC>(window, dc);
    if (released)
        untrack(Resource::windowDc, dc);
    return released;
}

// LoadImage and CopyImage make GDI objects only for bitmaps, and shared images are never deleted.
template <int Id, typename Name>
HANDLE WINAPI loadImageHook(HINSTANCE instance, Name name, UINT type, int cx, int cy, UINT flags)
{
    const HANDLE image = callOriginal<Id, HANDLE, HINSTANCE, Name, UINT, int, int, UINT>(instance, name, type, cx,
                                                                                          cy, flags);
    if (image && type == IMAGE_BITMAP && !(flags & LR_SHARED))
        track(Resource::gdiObject, image);
    return image;
}

template <int Id>
HANDLE WINAPI copyImageHook(HANDLE source, UINT type, int cx, int cy, UINT flags)
{
    const HANDLE image = callOriginal<Id, HANDLE, HANDLE, UINT, int, int, UINT>(source, type, cx, cy, flags);
    if (image && type == IMAGE_BITMAP)
        track(Resource::gdiObject, image);
    return image;
}

struct Hook {
    const char* name;
    void* replacement;
    void** original;
};

constexpr Resource G = Resource::gdiObject;
constexpr Resource D = Resource::windowDc;

#define MAKE(id, name, kind, ...) \
    {name, reinterpret_cast<void*>(&createHook<id, kind, __VA_ARGS__>), &Original<id>::pointer}
#define HOOK(id, name, function) {name, reinterpret_cast<void*>(&function), &Original<id>::pointer}

const Hook kHooks[] = {
    MAKE(0, "CreateCompatibleDC", G, HDC, HDC),
    MAKE(1, "CreateDCA", G, HDC, LPCSTR, LPCSTR, LPCSTR, const DEVMODEA*),
    MAKE(2, "CreateDCW", G, HDC, LPCWSTR, LPCWSTR, LPCWSTR, const DEVMODEW*),
    MAKE(3, "CreateCompatibleBitmap", G, HBITMAP, HDC, int, int),
    MAKE(4, "CreateBitmap", G, HBITMAP, int, int, UINT, UINT, const void*),
    MAKE(5, "CreateBitmapIndirect", G, HBITMAP, const BITMAP*),
    MAKE(6, "CreateDIBitmap", G, HBITMAP, HDC, const BITMAPINFOHEADER*, DWORD, const void*, const BITMAPINFO*, UINT),
    MAKE(7, "CreateDIBSection", G, HBITMAP, HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD),
    MAKE(8, "CreatePen", G, HPEN, int, int, COLORREF),
    MAKE(9, "CreatePenIndirect", G, HPEN, const LOGPEN*),
    MAKE(10, "ExtCreatePen", G, HPEN, DWORD, DWORD, const LOGBRUSH*, DWORD, const DWORD*),
    MAKE(11, "CreateSolidBrush", G, HBRUSH, COLORREF),
    MAKE(12, "CreateHatchBrush", G, HBRUSH, int, COLORREF),
    MAKE(13, "CreatePatternBrush", G, HBRUSH, HBITMAP),
    MAKE(14, "CreateBrushIndirect", G, HBRUSH, const LOGBRUSH*),
    MAKE(15, "CreateDIBPatternBrushPt", G, HBRUSH, const void*, UINT),
    MAKE(16, "CreateFontA", G, HFONT, int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
         DWORD, LPCSTR),
    MAKE(17, "CreateFontW", G, HFONT, int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
         DWORD, LPCWSTR),
    MAKE(18, "CreateFontIndirectA", G, HFONT, const LOGFONTA*),
    MAKE(19, "CreateFontIndirectW", G, HFONT, const LOGFONTW*),
    MAKE(20, "CreateRectRgn", G, HRGN, int, int, int, int),
    MAKE(21, "CreateRectRgnIndirect", G, HRGN, const RECT*),
    MAKE(22, "CreateRoundRectRgn", G, HRGN, int, int, int, int, int, int),
    MAKE(23, "CreateEllipticRgn", G, HRGN, int, int, int, int),
    MAKE(24, "CreateEllipticRgnIndirect", G, HRGN, const RECT*),
    MAKE(25, "CreatePolygonRgn", G, HRGN, const POINT*, int, int),
    MAKE(26, "CreatePalette", G, HPALETTE, const LOGPALETTE*),
    MAKE(27, "CreateHalftonePalette", G, HPALETTE, HDC),
    MAKE(28, "LoadBitmapA", G, HBITMAP, HINSTANCE, LPCSTR),
    MAKE(29, "LoadBitmapW", G, HBITMAP, HINSTANCE, LPCWSTR),
    HOOK(30, "LoadImageA", (loadImageHook<30, LPCSTR>)),
    HOOK(31, "LoadImageW", (loadImageHook<31, LPCWSTR>)),
    HOOK(32, "CopyImage", copyImageHook<32>),
    HOOK(33, "DeleteObject", deleteHook<33>),
    HOOK(34, "DeleteDC", deleteHook<34>),
    MAKE(35, "GetDC", D, HDC, HWND),
    MAKE(36, "GetWindowDC", D, HDC, HWND),
    MAKE(37, "GetDCEx", D, HDC, HWND, HRGN, DWORD),
    HOOK(38, "ReleaseDC", releaseDcHook<38>),
};

#undef MAKE
#undef HOOK

BOOL CALLBACK countChild(HWND, LPARAM count)
{
    ++*reinterpret_cast<long*>(count);
    return TRUE;
}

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
    SetLastError(0);
    const DWORD count = GetGuiResources(GetCurrentProcess(), which);
    return count == 0 && GetLastError() != 0 ? -1 : static_cast<long>(count);
}

} // namespace

GuiResourceCounter::GuiResourceCounter(HMODULE module)
{
    if (active.exchange(true))
        return;
    owner = true;
    {
        std::lock_guard<std::mutex> guard(lock);
        liveObjects.clear();
        liveDcs.clear();
    }
    std::vector<bool> taken(std::size(kHooks), false);
    for (const ImportTable::Slot& slot : ImportTable::slotsOf(module)) {
        for (size_t i = 0; i < std::size(kHooks); ++i) {
            if (taken[i] || slot.function != kHooks[i].name)
                continue;
            void* original = *slot.address;
            *kHooks[i].original = original;
            if (ImportTable::replace(slot.address, kHooks[i].replacement)) {
                taken[i] = true;
                patched.emplace_back(slot.address, original);
            }
        }
    }
}

GuiResourceCounter::~GuiResourceCounter()
{
    for (const auto& entry : patched)
        ImportTable::replace(entry.first, entry.second);
    if (owner)
        active = false;
}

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
    for (HWND window = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExA(HWND_MESSAGE, window, nullptr, nullptr))
        countTopLevel(window, reinterpret_cast<LPARAM>(&count));
    return count;
}
