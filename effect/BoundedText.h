// Copies that never write past the buffer a host or a display hands over.
#pragma once

#include <cstddef>

// At most capacity - 1 characters of src, then a terminator.
void copyText(char* dst, size_t capacity, const char* src) noexcept;
