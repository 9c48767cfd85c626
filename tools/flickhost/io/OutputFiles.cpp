/*
 * Collects a command's outputs in memory and puts them on disk in two passes. Paths go through
 * claim, which compares them by sameFile with the inputs and with earlier claims; bytes go through
 * keep; commit then writes the temporary files, renames them, and cleans up on failure. keep does
 * not check that its path was claimed, so the caller has to claim first.
 */
#include "OutputFiles.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Falls back to the path as given when it cannot be resolved. For a buffer that is too small the
// call returns the size needed, which the length test also rejects.
std::string fullPath(const std::string& path)
{
    char full[MAX_PATH * 2] = {};
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

// Fails for a path that does not exist. The backup-semantics flag lets directories be opened too.
bool identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info)
{
    // No access asked: opening it only to learn what it is must not fail on a file in use.
    const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return known;
}

// The write, rename and cleanup steps each derive the name again from here, so it must stay the
// same throughout a commit.
std::string temporaryFor(const std::string& path) { return path + ".partial-" + std::to_string(GetCurrentProcessId()); }

// Removes its own partial file on failure, so commit need not clean up the entry that failed.
bool writeWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = std::strerror(written ? errno : writeErrno);
        DeleteFileA(path.c_str());
        return false;
    }
    return true;
}

} // namespace

// Compares full paths without regard to case, then volume serial and file index. The second test
// needs both files to exist, so for an output not yet created only the path decides.
bool OutputFiles::sameFile(const std::string& a, const std::string& b)
{
    if (_stricmp(fullPath(a).c_str(), fullPath(b).c_str()) == 0)
        return true;
    BY_HANDLE_FILE_INFORMATION first, second;
    return identity(a, first) && identity(b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

bool OutputFiles::claim(const std::string& path, const char* what, const std::vector<std::string>& inputs,
                        std::string& error)
{
    for (const std::string& input : inputs) {
        if (sameFile(path, input)) {
            error = std::string(what) + " " + path + " is the input " + input + ": it would be overwritten";
            return false;
        }
    }
    for (const std::string& other : claimed) {
        if (sameFile(path, other)) {
            error = std::string(what) + " " + path + " is also where " + other + " goes";
            return false;
        }
    }
    // Only an accepted path is recorded; a refused one does not block later claims.
    claimed.push_back(path);
    return true;
}

void OutputFiles::keep(const std::string& path, std::vector<uint8_t> bytes)
{
    kept.push_back({path, std::move(bytes)});
}

// With nothing kept it succeeds at once. The kept list is emptied on success and on failure, but
// the claimed paths remain.
bool OutputFiles::commit(std::string& error)
{
    std::string reason;
    // The value kept.size() means that nothing has failed; a smaller one is the index of the entry
    // to name in the error.
    size_t failedAt = kept.size();
    size_t written = 0;
    for (; written < kept.size(); ++written) {
        if (!writeWhole(temporaryFor(kept[written].path), kept[written].bytes, reason)) {
            failedAt = written;
            break;
        }
    }
    size_t placed = 0;
    if (failedAt == kept.size()) {
        for (; placed < kept.size(); ++placed) {
            const Output& output = kept[placed];
            if (!MoveFileExA(temporaryFor(output.path).c_str(), output.path.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                reason = "error " + std::to_string(GetLastError()) + " renaming the temporary file";
                failedAt = placed;
                break;
            }
        }
    }
    if (failedAt == kept.size()) {
        kept.clear();
        return true;
    }
    error = "cannot write " + kept[failedAt].path + ": " + reason;
    // None of this run's files stays: those already in place, and the temporary ones.
    for (size_t i = 0; i < placed; ++i)
        DeleteFileA(kept[i].path.c_str());
    // If the second of three renames fails, placed is 1 and written is 3: file 0 is deleted under
    // its final name, files 1 and 2 under their temporary names.
    for (size_t i = placed; i < written; ++i)
        DeleteFileA(temporaryFor(kept[i].path).c_str());
    kept.clear();
    return false;
}
