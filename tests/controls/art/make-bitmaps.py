#!/usr/bin/env python3
"""Writes the small 24-bit BMP fixtures of the controls tests.

Every pixel of a picture has its own colour, so a readback tells which source
pixel landed where. White (the transparent key) appears only where a test
wants to see masking at work."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures"))
from bmp24 import write_bmp  # noqa: E402

WHITE = (255, 255, 255)


def track(x, y):
    if x < 8 and y >= 180:
        return WHITE
    return (16 + 4 * x, y, 96)


def handle(x, y):
    if y < 4 or (20 <= x < 25 and 100 <= y < 110):
        return WHITE
    return (240, y, 8 + 2 * x)


def picture(x, y):
    if x < 4 and y < 4:
        return WHITE
    return (3 * x + 1, 5 * y + 1, 77)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, "track.bmp"), 45, 189, track)
    write_bmp(os.path.join(here, "handle.bmp"), 45, 189, handle)
    write_bmp(os.path.join(here, "picture.bmp"), 64, 48, picture)
