#include "AtomicFile.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool AtomicFile::write(const std::string& path, const void* data, size_t size, std::string& error)
{
    const std::string temporary = path + ".partial-" + std::to_string(GetCurrentProcessId());
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        DeleteFileA(temporary.c_str());
        error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
        return false;
    }
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        DeleteFileA(temporary.c_str());
        error = "cannot write " + path + " (error " + std::to_string(code) + " renaming the temporary file)";
        return false;
    }
    return true;
}
