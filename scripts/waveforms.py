#!/usr/bin/env python3
"""Draws what the effect does to a waveform, for people who would rather see it.

    waveforms.py OUT.png DRY.wav START FRAMES WET.wav=LABEL...

Plots FRAMES frames from START of the dry file's first channel, and below it
the same stretch of each processed file. Frames whose sign the effect turned
round are red dots; the rest are dark. WAVs may be 16-bit PCM or 32-bit float.
"""
import struct
import sys

from PIL import Image, ImageDraw

WIDTH, PANEL, MARGIN, LABEL = 1000, 150, 16, 20
BACKGROUND, AXIS, LINE = (255, 255, 255), (200, 200, 200), (150, 160, 180)
KEPT, FLIPPED, TEXT = (30, 40, 90), (220, 30, 30), (0, 0, 0)


def read_channel(path):
    """The first channel of a PCM-16 or float-32 WAV, as floats."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"waveforms.py: {path} is not a WAV file")
    chunks, at = {}, 12
    while at + 8 <= len(data):
        name, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        chunks[name] = data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    tag, channels, _, _, _, bits = struct.unpack_from("<HHIIHH", chunks[b"fmt "])
    if tag == 0xFFFE:
        tag = struct.unpack_from("<H", chunks[b"fmt "], 24)[0]
    if (tag, bits) == (1, 16):
        samples = [s / 32768 for s in struct.unpack(f"<{len(chunks[b'data']) // 2}h", chunks[b"data"])]
    elif (tag, bits) == (3, 32):
        samples = list(struct.unpack(f"<{len(chunks[b'data']) // 4}f", chunks[b"data"]))
    else:
        sys.exit(f"waveforms.py: {path} is neither 16-bit PCM nor 32-bit float")
    return samples[::channels]


def draw_panel(draw, top, label, samples, dry):
    middle, scale = top + LABEL + (PANEL - LABEL) // 2, (PANEL - LABEL) // 2 - 6
    step = (WIDTH - 2 * MARGIN) / max(len(samples) - 1, 1)
    draw.text((MARGIN, top + 4), label, fill=TEXT)
    draw.line([(MARGIN, middle), (WIDTH - MARGIN, middle)], fill=AXIS)
    points = [(MARGIN + i * step, middle - max(-1.0, min(1.0, s)) * scale) for i, s in enumerate(samples)]
    draw.line(points, fill=LINE)
    for (x, y), s, d in zip(points, samples, dry):
        flipped = s * d < 0
        r = 3 if flipped else 2
        draw.ellipse([x - r, y - r, x + r, y + r], fill=FLIPPED if flipped else KEPT)


def main():
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    out, dry_path, start, frames = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    dry = read_channel(dry_path)[start:start + frames]
    panels = [("dry signal", dry)]
    for argument in sys.argv[5:]:
        path, _, label = argument.partition("=")
        panels.append((label, read_channel(path)[start:start + frames]))
    image = Image.new("RGB", (WIDTH, PANEL * len(panels)), BACKGROUND)
    draw = ImageDraw.Draw(image)
    for n, (label, samples) in enumerate(panels):
        draw_panel(draw, n * PANEL, label, samples, dry)
    image.save(out)


if __name__ == "__main__":
    main()
