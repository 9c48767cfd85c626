#include "ChildProcess.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

struct Handle {
    HANDLE value = nullptr;
    ~Handle() { reset(); }
    void reset()
    {
        if (value && value != INVALID_HANDLE_VALUE)
            CloseHandle(value);
        value = nullptr;
    }
};

// Takes what the pipe holds now, without waiting: a grandchild that inherited
// the write end must not keep the validator waiting for an end of file.
void drain(HANDLE pipe, std::string& text)
{
    char buffer[4096];
    DWORD available = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) || got == 0)
            return;
        for (DWORD i = 0; i < got; ++i)
            if (buffer[i] != '\r')
                text += buffer[i];
    }
}

// Under heavy load Wine now and then fails to start a process that starts at
// once when asked again. That is the host's fault, not the program's: it is
// said in the one line that scripts/host-retry.sh reruns a program for, and
// the rerun is left to that one policy. A program that is not there is no
// such failure.
bool createProcess(std::vector<char>& commandLine, STARTUPINFOA& startup, PROCESS_INFORMATION& process)
{
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return true;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        std::fprintf(stderr, "host-side: Wine did not start a child process (error %lu)\n",
                     static_cast<unsigned long>(error));
        std::fflush(stderr);
    }
    SetLastError(error);
    return false;
}

} // namespace

std::string ChildProcess::quote(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string result = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes double only where a quote follows them.
        result.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        result += c;
    }
    result.append(backslashes * 2, '\\');
    return result + "\"";
}

std::string ChildProcess::selfPath()
{
    char path[MAX_PATH * 2];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length);
}

ChildProcess::Result ChildProcess::run(const std::vector<std::string>& arguments, unsigned timeoutMilliseconds)
{
    Result result;
    std::string commandLine;
    for (const std::string& argument : arguments)
        commandLine += (commandLine.empty() ? "" : " ") + quote(argument);

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd, writeEnd, nul;
    if (!CreatePipe(&readEnd.value, &writeEnd.value, &inherit, 0))
        return result;
    SetHandleInformation(readEnd.value, HANDLE_FLAG_INHERIT, 0);
    nul.value = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                            nullptr);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul.value;
    startup.hStdOutput = writeEnd.value;
    startup.hStdError = writeEnd.value;
    PROCESS_INFORMATION process{};
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back(0);
    const DWORD started = GetTickCount();
    if (!createProcess(mutableLine, startup, process)) {
        result.startError = GetLastError();
        return result;
    }
    result.started = true;
    Handle processHandle, threadHandle;
    processHandle.value = process.hProcess;
    threadHandle.value = process.hThread;
    writeEnd.reset(); // Only the child holds the write end now: its exit ends the reads.

    for (;;) {
        drain(readEnd.value, result.output);
        if (WaitForSingleObject(process.hProcess, 5) == WAIT_OBJECT_0)
            break;
        if (GetTickCount() - started > timeoutMilliseconds) {
            result.timedOut = true;
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
            break;
        }
    }
    drain(readEnd.value, result.output);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.exitCode = code;
    result.seconds = static_cast<double>(GetTickCount() - started) / 1000.0;
    return result;
}
