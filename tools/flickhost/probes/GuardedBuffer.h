// A buffer handed to a plug-in, placed so that its last byte touches a page
// the process may not access: a write past the end faults at once instead of
// corrupting the host. Marker bytes in the unused part show shorter overruns.
#pragma once

#include <cstddef>
#include <string>

class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t size);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    char* data() const { return start; }
    size_t size() const { return length; }
    // Fills every byte with the marker that the checks below compare against.
    void fill(unsigned char marker);
    // One past the last byte that differs from the marker; 0 when nothing was written.
    size_t writtenEnd() const;
    // "" when the plug-in wrote at most limit bytes, else what it did.
    std::string overrun(size_t limit) const;
    // "" when the buffer holds nothing new, or a printable text whose terminator
    // lies within limit bytes; else what is wrong with it.
    std::string textFault(size_t limit) const;

private:
    char* base = nullptr;
    char* start = nullptr;
    size_t length;
    unsigned char fillMarker = 0;
};
