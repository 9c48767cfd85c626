#!/usr/bin/env python3
"""Writes background.bmp: 60 x 40, 24-bit, every pixel (12 + x, 200 - y, 40)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures"))
from bmp24 import write_bmp  # noqa: E402

W, H = 60, 40


def pixel(x, y):
    return (12 + x, 200 - y, 40)


if __name__ == "__main__":
    write_bmp(sys.argv[1] if len(sys.argv) > 1 else "background.bmp", W, H, pixel)
