/*
 * Breaks a visual's three colour masks into a shift and a width each, once, at construction.
 * pixelOf then fits the 8-bit values to those widths, moves them into place and ors them together.
 */
#include "PixelFormat.h"

PixelFormat::Channel PixelFormat::channelOf(unsigned long mask)
{
    Channel channel;
    // A zero mask has no set bit to end the first loop below, so it leaves early with shift and
    // bits 0.
    if (!mask)
        return channel;
    while (!(mask & 1)) {
        mask >>= 1;
        ++channel.shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++channel.bits;
    }
    return channel;
}

unsigned long PixelFormat::Channel::place(uint8_t value) const
{
    // Wider channels gain zero bits on the right, narrower ones lose low bits: 0xff becomes 0x3fc
    // in 10 bits and 0x1f in 5.
    const unsigned long v = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
    return v << shift;
}

// Without a visual (none known yet) the usual 24-bit layout is taken.
PixelFormat::PixelFormat(const Visual* visual)
    : red(channelOf(visual ? visual->red_mask : 0xff0000)),
      green(channelOf(visual ? visual->green_mask : 0x00ff00)),
      blue(channelOf(visual ? visual->blue_mask : 0x0000ff)),
      plain(red.shift == 16 && red.bits == 8 && green.shift == 8 && green.bits == 8 && blue.shift == 0 &&
            blue.bits == 8)
{
}

unsigned long PixelFormat::pixelOf(uint8_t r, uint8_t g, uint8_t b) const
{
    return red.place(r) | green.place(g) | blue.place(b);
}

unsigned long PixelFormat::pixelOf(uint32_t rgb) const
{
    return pixelOf(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}
