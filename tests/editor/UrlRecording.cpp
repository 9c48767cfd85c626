/*
 * Swaps the shell's http open command for a recorder program, then reads back the log that program
 * writes. The constructor chooses a log file named after this process and keeps the old command;
 * the destructor puts that command back, or deletes the value if there was none, and removes the
 * log. In between, the waiting methods poll the log or the process list, both under the same
 * deadline.
 */
#include "UrlRecording.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <fstream>

namespace {

constexpr char kCommandKey[] = "http\\shell\\open\\command";
constexpr char kRecorder[] = "url_recorder.exe";
// Generous: a recorder starts in 66 to 88 ms under Wine on an idle machine.
constexpr DWORD kDeadlineMs = 10000;

std::string besideThisProgram(const char* name)
{
    char path[MAX_PATH] = {0};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path);
    // Without any separator find_last_of gives npos, and npos + 1 wraps to 0, so the result is the
    // bare name.
    return p.substr(0, p.find_last_of("\\/") + 1) + name;
}

// Recorders of this Wine prefix (or this Windows session) still running.
int runningRecorders()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // Not 0, so afterOpenersFinish keeps trying instead of taking a failed snapshot for no
    // recorders.
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int running = 0;
    PROCESSENTRY32 entry{};
    // Process32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        running += lstrcmpiA(entry.szExeFile, kRecorder) == 0;
    CloseHandle(snapshot);
    return running;
}

} // namespace

UrlRecording::UrlRecording() : hadPrevious(false), installed(false)
{
    char temp[MAX_PATH] = {0};
    GetTempPathA(MAX_PATH, temp);
    logPath = std::string(temp) + "fw-url-" + std::to_string(GetCurrentProcessId()) + ".txt";
    DeleteFileA(logPath.c_str());

    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, kCommandKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot open HKCR\\" << kCommandKey;
        return;
    }
    char old[1024] = {0};
    // One byte is held back, since registry strings may lack their terminator; old then still ends
    // in 0.
    DWORD size = sizeof old - 1, type = 0;
    if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        hadPrevious = true;
        previous = old;
    }
    // The shell puts the address in place of %1; the quotes keep paths with spaces in one argument
    // each.
    const std::string command = "\"" + besideThisProgram(kRecorder) + "\" \"%1\" \"" + logPath + "\"";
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

std::vector<std::string> UrlRecording::waitForArrival(size_t count) const
{
    // Unsigned subtraction gives the right elapsed time even when the tick count wraps past 0
    // during the wait.
    const DWORD start = GetTickCount();
    while (urls().size() < count && GetTickCount() - start < kDeadlineMs)
        Sleep(5);
    return urls();
}

std::vector<std::string> UrlRecording::afterOpenersFinish() const
{
    const DWORD start = GetTickCount();
    int running = runningRecorders();
    while (running != 0 && GetTickCount() - start < kDeadlineMs) {
        Sleep(5);
        running = runningRecorders();
    }
    EXPECT_EQ(running, 0) << "recorders still running after " << kDeadlineMs << " ms";
    return urls();
}
