// X protocol coordinates are 16-bit: rectangles are cut to a range that every
// request can carry before they are sent.
#pragma once

#include "gui/GuiTypes.h"

#include <cstdint>

// Far beyond any window of ours, and every size within it fits 16 bits.
constexpr int32_t kProtocolLimit = 16000;

inline int32_t toProtocol(int32_t v)
{
    return v < -kProtocolLimit ? -kProtocolLimit : v > kProtocolLimit ? kProtocolLimit : v;
}

// The part of r inside the range; false when nothing of it is left.
inline bool protocolRect(const Rect& r, Rect& out)
{
    out = Rect{toProtocol(r.left), toProtocol(r.top), toProtocol(r.right), toProtocol(r.bottom)};
    return out.right > out.left && out.bottom > out.top;
}

inline Rect intersection(const Rect& a, const Rect& b)
{
    return Rect{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
                a.bottom < b.bottom ? a.bottom : b.bottom};
}
