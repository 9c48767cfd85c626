/*
 * Shows how far a plug-in wrote into a buffer, by a guard page right behind the last byte and by
 * comparing the bytes with a marker. The checks rely on the marker of the last fill(), so fill()
 * comes before the plug-in's call and the checks after it.
 */
#include "GuardedBuffer.h"

#include <windows.h>

#include <cstring>

namespace {

size_t pageSize()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

} // namespace

GuardedBuffer::GuardedBuffer(size_t size) : length(size)
{
    const size_t page = pageSize();
    const size_t usable = (size + page - 1) / page * page;
    base = static_cast<char*>(VirtualAlloc(nullptr, usable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!base)
        return;
    DWORD old = 0;
    VirtualProtect(base + usable, page, PAGE_NOACCESS, &old);
    // With 4096-byte pages and size 5000, usable is 8192 and start lies 3192 bytes into the block.
    start = base + usable - size;
}

GuardedBuffer::~GuardedBuffer()
{
    if (base)
        VirtualFree(base, 0, MEM_RELEASE);
}

void GuardedBuffer::fill(unsigned char marker)
{
    fillMarker = marker;
    if (start)
        std::memset(start, marker, length);
}

size_t GuardedBuffer::writtenEnd() const
{
    for (size_t i = length; i > 0; --i)
        if (static_cast<unsigned char>(start[i - 1]) != fillMarker)
            return i;
    return 0;
}

std::string GuardedBuffer::overrun(size_t limit) const
{
    const size_t end = writtenEnd();
    if (end <= limit)
        return "";
    return "wrote " + std::to_string(end) + " bytes where " + std::to_string(limit) + " are allowed";
}

// Needs a nonzero marker: with 0, the terminator of "abc" would look untouched, writtenEnd() would
// give 3 and no zero would be found.
std::string GuardedBuffer::textFault(size_t limit) const
{
    const size_t end = writtenEnd();
    if (end == 0)
        return "";
    const void* zero = std::memchr(start, 0, end < limit ? end : limit);
    if (!zero)
        return end > limit ? "wrote a text of at least " + std::to_string(end) + " bytes where " +
                                 std::to_string(limit) + " (terminator included) are allowed"
                           : "wrote a text without a terminating zero";
    if (end > limit)
        return overrun(limit);
    for (const char* c = start; c != zero; ++c) {
        // Unsigned, so that bytes from 0x80 up do not turn negative and pass for control
        // characters.
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7F)
            return "wrote a text with the control character " + std::to_string(byte);
    }
    return "";
}
