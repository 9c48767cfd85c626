/*
 * Clips text to a buffer by measuring before copying.
 */
#include "BoundedText.h"

#include <cstring>

void copyText(char* dst, size_t capacity, const char* src) noexcept
{
    if (!dst || capacity == 0)
        return;
    // Capacity 4 cuts "hello" to "hel".
    const size_t length = src ? strnlen(src, capacity - 1) : 0;
    std::memcpy(dst, src, length);
    dst[length] = 0;
}
