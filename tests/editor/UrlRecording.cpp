#include "UrlRecording.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr char kCommandKey[] = "http\\shell\\open\\command";
// Long enough for a second process start (66 to 88 ms under Wine) to show.
constexpr DWORD kSettle = 400;

std::string besideThisProgram(const char* name)
{
    char path[MAX_PATH] = {0};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path);
    return p.substr(0, p.find_last_of("\\/") + 1) + name;
}

} // namespace

UrlRecording::UrlRecording() : hadPrevious(false), installed(false)
{
    char temp[MAX_PATH] = {0};
    GetTempPathA(MAX_PATH, temp);
    logPath = std::string(temp) + "fw-url-" + std::to_string(GetCurrentProcessId()) + ".txt";
    DeleteFileA(logPath.c_str());

    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, kCommandKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot open HKCR\\" << kCommandKey;
        return;
    }
    char old[1024] = {0};
    DWORD size = sizeof old - 1, type = 0;
    if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        hadPrevious = true;
        previous = old;
    }
    const std::string command = "\"" + besideThisProgram("url_recorder.exe") + "\" \"%1\" \"" + logPath + "\"";
    installed = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                               static_cast<DWORD>(command.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
}

UrlRecording::~UrlRecording()
{
    HKEY key = nullptr;
    if (installed && RegOpenKeyExA(HKEY_CLASSES_ROOT, kCommandKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
        if (hadPrevious)
            RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(previous.c_str()),
                           static_cast<DWORD>(previous.size() + 1));
        else
            RegDeleteValueA(key, nullptr);
        RegCloseKey(key);
    }
    DeleteFileA(logPath.c_str());
}

std::vector<std::string> UrlRecording::urls() const
{
    std::vector<std::string> lines;
    std::ifstream in(logPath, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> UrlRecording::waitFor(size_t count, DWORD timeoutMs) const
{
    const DWORD start = GetTickCount();
    while (urls().size() < count && GetTickCount() - start < timeoutMs)
        Sleep(20);
    Sleep(kSettle);
    return urls();
}
