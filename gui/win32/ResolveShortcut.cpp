#include "ResolveShortcut.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>

namespace {

constexpr int32_t kWidePathSize = 2048;
// No window, no user interface, any match; 500 ms in the high word.
constexpr DWORD kResolveFlags = (500u << 16) | SLR_NO_UI | SLR_ANY_MATCH;

bool isShortcutName(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    return dot && lstrcmpiA(dot, ".lnk") == 0;
}

// Releases a COM pointer on every path.
template <typename T> struct ComRef {
    T* p = nullptr;
    ~ComRef()
    {
        if (p)
            p->Release();
    }
};

} // namespace

bool resolveShortcut(const char* path, char* out, int32_t outSize)
{
    if (!path || !out || outSize <= 0 || !isShortcutName(path))
        return false;
    ComRef<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link.p))))
        return false;
    ComRef<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))))
        return false;
    WCHAR widePath[kWidePathSize];
    if (!MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, kWidePathSize))
        return false;
    if (FAILED(file.p->Load(widePath, STGM_READ)) || FAILED(link.p->Resolve(nullptr, kResolveFlags)))
        return false;
    // Read aside: a link without a file target (S_FALSE, empty text) keeps the path as dropped.
    char target[kDropNameSize] = "";
    WIN32_FIND_DATAA findData;
    int32_t size = outSize < kDropNameSize ? outSize : kDropNameSize;
    if (link.p->GetPath(target, size, &findData, SLGP_SHORTPATH) != S_OK || !target[0])
        return false;
    target[size - 1] = 0;
    std::memcpy(out, target, std::strlen(target) + 1);
    return true;
}
