#include "WineWindowMode.h"

#include <windows.h>

#include <string>

namespace {

bool underWine()
{
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::string programName()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string full(path, length);
    const size_t slash = full.find_last_of("\\/");
    return slash == std::string::npos ? full : full.substr(slash + 1);
}

} // namespace

void WineWindowMode::keepUnmanaged()
{
    if (!underWine())
        return;
    // Where Wine's X11 driver looks for the settings of one program.
    const std::string key = "Software\\Wine\\AppDefaults\\" + programName() + "\\X11 Driver";
    HKEY settings = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr,
                        &settings, &disposition) != ERROR_SUCCESS)
        return;
    // A key that was there is the user's, or an earlier run's that holds the value already.
    if (disposition == REG_CREATED_NEW_KEY)
        RegSetValueExA(settings, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    RegCloseKey(settings);
}
