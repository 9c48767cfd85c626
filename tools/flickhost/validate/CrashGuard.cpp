/*
 * Turns a crash or abort into one line on stdout and then ends the process. The installed handlers
 * combine what went wrong with the step text that setContext last stored, so a check has to set
 * its context before each risky call. All output goes through writeLine straight to the handle,
 * because TerminateProcess would discard anything still buffered.
 */
#include "CrashGuard.h"

#include <windows.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The initial text covers a crash before the first setContext.
char context[256] = "starting";

struct ExceptionName {
    DWORD code;
    const char* name;
};

constexpr ExceptionName kExceptionNames[] = {
    {EXCEPTION_ACCESS_VIOLATION, "access violation"},
    {EXCEPTION_STACK_OVERFLOW, "stack overflow"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "illegal instruction"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "integer division by zero"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "float division by zero"},
    {EXCEPTION_FLT_INVALID_OPERATION, "invalid float operation"},
    {EXCEPTION_FLT_OVERFLOW, "float overflow"},
    {EXCEPTION_PRIV_INSTRUCTION, "privileged instruction"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "array bounds exceeded"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "misaligned data"},
    {EXCEPTION_IN_PAGE_ERROR, "page error"},
    {0xE06D7363, "C++ exception"},
    {0xC0000374, "heap corruption"},
    {0xC0000409, "stack buffer overrun"},
};

// An unlisted code gets the general word; the crash line prints the number as well.
const char* exceptionName(DWORD code)
{
    for (const ExceptionName& entry : kExceptionNames)
        if (entry.code == code)
            return entry.name;
    return "exception";
}

// The module and offset of an address, e.g. "plugin.dll+0x1a2b".
void describeAddress(const void* address, char* text, size_t size)
{
    // The unchanged reference count means there is nothing to free afterwards. An offset from the
    // module's base stays meaningful wherever the module was loaded; an address outside any module
    // is printed raw.
    HMODULE module = nullptr;
    char path[MAX_PATH] = "?";
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCSTR>(address), &module) &&
        GetModuleFileNameA(module, path, sizeof path)) {
        const char* name = std::strrchr(path, '\\');
        name = name ? name + 1 : path;
        std::snprintf(text, size, "%s+0x%lx", name,
                      static_cast<unsigned long>(static_cast<const char*>(address) - reinterpret_cast<char*>(module)));
        return;
    }
    std::snprintf(text, size, "%p", address);
}

LONG WINAPI onUnhandled(EXCEPTION_POINTERS* pointers)
{
    const DWORD code = pointers->ExceptionRecord->ExceptionCode;
    char where[MAX_PATH + 32];
    describeAddress(pointers->ExceptionRecord->ExceptionAddress, where, sizeof where);
    // Large enough for the longest parts: about 290 characters of location, 199 of context and
    // some 55 of fixed text and name.
    char line[600];
    std::snprintf(line, sizeof line, "crash %s (0x%08lX) at %s during %s", exceptionName(code),
                  static_cast<unsigned long>(code), where, context);
    CrashGuard::writeLine(line);
    // Ends at once, without running destructors or DLL detach code in a process that is already
    // broken.
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

void onAbort(int)
{
    char line[400];
    std::snprintf(line, sizeof line, "crash abort (the C runtime was told to terminate) during %s", context);
    CrashGuard::writeLine(line);
    TerminateProcess(GetCurrentProcess(), 3);
}

} // namespace

void CrashGuard::install()
{
    SetUnhandledExceptionFilter(onUnhandled);
    std::signal(SIGABRT, onAbort);
}

void CrashGuard::setContext(const char* format, ...)
{
    char text[sizeof context];
    va_list args;
    va_start(args, format);
    // The limit counts the terminator, so 199 characters remain at most.
    std::vsnprintf(text, 200, format, args);
    va_end(args);
    // Copied only after formatting succeeded: a crash inside vsnprintf still reports the previous
    // step.
    std::memcpy(context, text, sizeof text);
    char line[sizeof context + 8];
    std::snprintf(line, sizeof line, "at %s", text);
    writeLine(line);
}

void CrashGuard::writeLine(const char* text)
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    WriteFile(out, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    WriteFile(out, "\n", 1, &written, nullptr);
}
