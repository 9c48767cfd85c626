// installer_probe TITLE: prints what a person sees of the top-level window whose
// title starts with TITLE, from another process, one line per control:
//   ID CLASS enabled|disabled visible|hidden "TEXT"
// and for a tree of check boxes one line per item with its check state.
// Exit code 1 when there is no such window. scripts/test-installer.sh reads it
// while xdotool types into the window.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK matchTitle(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<Search*>(data);
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    if (IsWindowVisible(window) && std::wstring(text).rfind(search.title, 0) == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

std::string utf8(const wchar_t* text)
{
    char bytes[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    return bytes;
}

// Item texts live in the installer's memory; the check state comes back in
// the message's result, which is all a test needs.
void printTree(HWND tree)
{
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (int index = 0; item; ++index) {
        const auto state = static_cast<UINT>(
            SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK | TVIS_SELECTED));
        std::printf("  item %d state-image %u%s\n", index, (state & TVIS_STATEIMAGEMASK) >> 12,
                    (state & TVIS_SELECTED) ? " selected" : "");
        item = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    }
}

BOOL CALLBACK printControl(HWND control, LPARAM)
{
    wchar_t className[64] = {};
    wchar_t text[512] = {};
    GetClassNameW(control, className, 64);
    // WM_GETTEXT, not GetWindowText: that gives another process's edit fields as "".
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied);
    std::printf("%d %s %s %s \"%s\"\n", GetDlgCtrlID(control), utf8(className).c_str(),
                IsWindowEnabled(control) ? "enabled" : "disabled", IsWindowVisible(control) ? "visible" : "hidden",
                utf8(text).c_str());
    if (std::wstring(className) == WC_TREEVIEWW && IsWindowVisible(control))
        printTree(control);
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: installer_probe TITLE\n");
        return 2;
    }
    Search search{argv[1]};
    EnumWindows(matchTitle, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return 1;
    wchar_t title[256] = {};
    GetWindowTextW(search.found, title, 256);
    std::printf("window \"%s\"\n", utf8(title).c_str());
    EnumChildWindows(search.found, printControl, 0);
    return 0;
}
