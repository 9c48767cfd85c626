// Writes a whole file or nothing: the bytes go to a temporary file beside the
// target, which is renamed over it only once everything is on disk. A failed
// write leaves neither a partial file nor a damaged old one.
#pragma once

#include <cstddef>
#include <string>

class AtomicFile {
public:
    static bool write(const std::string& path, const void* data, size_t size, std::string& error);
};
