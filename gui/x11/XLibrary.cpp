#include "XLibrary.h"

#include <dlfcn.h>

namespace {

// The sonames of Debian's libx11-6 and libxft2; the development links need not exist.
constexpr const char* kXlibName = "libX11.so.6";
constexpr const char* kXftName = "libXft.so.2";

template <typename Pointer> bool bind(void* library, const char* name, Pointer& out)
{
    out = reinterpret_cast<Pointer>(dlsym(library, name));
    return out != nullptr;
}

XLibrary* load()
{
    // Never closed: windows and fonts of any editor may still refer to them.
    void* x11 = dlopen(kXlibName, RTLD_NOW | RTLD_LOCAL);
    void* xft = x11 ? dlopen(kXftName, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!xft)
        return nullptr;
    static XLibrary table;
    bool all = true;
#define FW_X_BIND(name) all = bind(x11, #name, table.name) && all;
    FW_XLIB_FUNCTIONS(FW_X_BIND)
#undef FW_X_BIND
#define FW_X_BIND(name) all = bind(xft, #name, table.name) && all;
    FW_XFT_FUNCTIONS(FW_X_BIND)
#undef FW_X_BIND
    return all ? &table : nullptr;
}

} // namespace

const XLibrary* xlib()
{
    static const XLibrary* loaded = load();
    return loaded;
}
