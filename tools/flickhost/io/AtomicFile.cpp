/*
 * Writes through a temporary file and a rename, with small platform helpers supplying the process
 * id, the replacing rename and the error text for either Windows or POSIX.
 */
#include "AtomicFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The native render checks write their WAV files through this too.
#ifdef _WIN32
unsigned long processId() { return GetCurrentProcessId(); }
bool replace(const std::string& from, const std::string& to)
{
    // Without the replace flag the move would fail when the target already exists.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
std::string lastError() { return "error " + std::to_string(GetLastError()); }
#else
unsigned long processId() { return static_cast<unsigned long>(getpid()); }
bool replace(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }
std::string lastError() { return std::strerror(errno); }
#endif

} // namespace

bool AtomicFile::write(const std::string& path, const void* data, size_t size, std::string& error)
{
    // The process id keeps two processes writing the same target apart, for example
    // out.wav.partial-1234.
    const std::string temporary = path + ".partial-" + std::to_string(processId());
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    // Saved at once, because fclose may change errno.
    const int writeErrno = errno;
    // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
        return false;
    }
    if (!replace(temporary, path)) {
        // Read before the remove below, which could overwrite the error code.
        const std::string reason = lastError();
        std::remove(temporary.c_str());
        error = "cannot write " + path + " (" + reason + " renaming the temporary file)";
        return false;
    }
    return true;
}
