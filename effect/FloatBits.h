// A float's bit pattern, for caches that must tell -0.0 from 0.0 and see a NaN
// equal to itself.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
