#!/usr/bin/env python3
"""Writes the 24-bit BMP fixtures of the drawing tests (and of the drawing
benchmark). tests/gui/GuiArt.cpp gives the same colours to the tests.

Every pixel of a picture has its own colour, so a readback tells which source
pixel landed where. White, the transparent key, appears only where a test
wants masking at work; three pixels of the picture are one step off white and
must never be left out."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures"))
from bmp24 import write_bmp  # noqa: E402

WHITE = (255, 255, 255)
NEAR_WHITE = {(60, 47): (254, 255, 255), (61, 47): (255, 254, 255), (62, 47): (255, 255, 254)}


def picture(x, y):
    if (x, y) in NEAR_WHITE:
        return NEAR_WHITE[(x, y)]
    if (x + 2 * y) % 7 == 0:
        return WHITE
    return (3 * x + 1, 5 * y + 1, 77)


def all_white(x, y):
    return WHITE


def no_white(x, y):
    return (4 * x + 3, 7 * y + 2, 200)


def handle(x, y):
    if y < 4 or (20 <= x < 25 and 100 <= y < 110):
        return WHITE
    return (240, y, 8 + 2 * x)


PICTURES = {
    "picture.bmp": (64, 48, picture),
    "all-white.bmp": (20, 12, all_white),
    "no-white.bmp": (40, 30, no_white),
    "handle.bmp": (45, 189, handle),
}


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, (width, height, pixel) in PICTURES.items():
        write_bmp(os.path.join(here, name), width, height, pixel)
