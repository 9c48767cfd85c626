#!/usr/bin/python3
"""Draws the editor's artwork once and cuts the five bitmap resources from it.

    /usr/bin/python3 editor/art/make-art.py      (Debian's python3-pil)

Writes background.bmp (128), track.bmp (129), handle.bmp (130), implode.bmp (131)
and link.bmp (132) next to this script. The output is deterministic; the BMP
files are committed, so building the plug-in never needs Python.

Every picture is greyscale. The background is rendered at four times its size
and box-filtered down, then its grey levels are merged to the 83 that the
resource carries. The controls' resting images are cut from that one picture,
so they blend into it until they change.
"""

import os
import random
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_DIRS = ["/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation"]

W, H = 417, 403
SCALE = 4
WHITE, BLACK, SLOT_GREY = 255, 0, 222

BACKGROUND_COLOURS = 83
IMPLODE_COLOURS = 20
LINK_COLOURS = 103

# Outer left edges of the three slots; each is 53 wide and runs from y 66 to 258.
SLOT_LEFTS = (63, 181, 299)
SLOT_TOP, SLOT_BOTTOM, SLOT_WIDTH, BORDER = 66, 258, 53, 4
CAPTIONS = ("leap", "polarize", "implode")
FADER_RECTS = ((67, 66, 112, 255), (185, 66, 230, 255))
IMPLODE_RECT = (299, 66, 352, 259)
LINK_RECT = (40, 322, 382, 362)
DISPLAY_RECTS = ((35, 287, 145, 305), (153, 287, 263, 305))

TRACK_W, TRACK_H = 45, 189
# The handle's tones: black and ten dark greys; white is the see-through key.
HANDLE_TONES = tuple(range(0, 121, 12))
# The pressed "on" image lifts every tone by this much; the four darkest land on
# existing tones, so the strip keeps to its 20 colours.
PRESSED_LIFT = 84


def font(name, size):
    for d in FONT_DIRS:
        path = os.path.join(d, name)
        if os.path.exists(path):
            return ImageFont.truetype(path, size * SCALE)
    sys.exit("make-art: font %s not found (install fonts-dejavu-core and fonts-liberation)" % name)


# ---------------------------------------------------------------- handle texture

def handle_texture():
    """45 x 189 grey values: four white rows, then dark bricks with white gaps.

    Bricks are 5 rows high with a one-row gap, aligned to the bottom edge so the
    bar always ends in a full course; courses alternate their joints like a wall.
    """
    rng = random.Random(1010)
    rows = [[WHITE] * TRACK_W for _ in range(TRACK_H)]
    course = 0
    for top in range(TRACK_H - 5, 3, -6):
        offset = 0 if course % 2 == 0 else 5
        x = 1 - offset
        while x < TRACK_W - 1:
            width = 9
            left, right = max(x, 1), min(x + width, TRACK_W - 1)
            tone = rng.choice(HANDLE_TONES[:9]) if rng.random() < 0.85 else rng.choice(HANDLE_TONES)
            for y in range(max(top, 4), top + 5):
                for xx in range(left, right):
                    # a lighter top edge and left edge make each block read as raised
                    t = tone
                    if y == top and tone + 24 <= HANDLE_TONES[-1]:
                        t = tone + 24
                    elif xx == left and tone + 12 <= HANDLE_TONES[-1]:
                        t = tone + 12
                    rows[y][xx] = t
            x += width + 1
        course += 1
    # every tone must be present so that palettes hold exactly what they declare
    used = {v for r in rows for v in r}
    missing = [t for t in HANDLE_TONES if t not in used]
    for i, t in enumerate(missing):
        rows[TRACK_H - 1][2 + i] = t
    return rows


# ---------------------------------------------------------------- background art

# The maker's bolt, standing upright in a unit box.
BOLT_UPRIGHT = ((0.35, 0.00), (0.82, 0.00), (0.58, 0.38), (0.88, 0.38), (0.26, 1.00),
                (0.42, 0.53), (0.12, 0.53))


def bolt_polygon(shape, x0, y0, w, h):
    return [((x0 + px * w) * SCALE, (y0 + py * h) * SCALE) for px, py in shape]


def text_width(text, fnt, spacing):
    return (sum(fnt.getlength(c) for c in text) + spacing * SCALE * (len(text) - 1)) / SCALE


def draw_text(d, x, baseline, text, fnt, fill, align="l", spacing=0):
    """One line of letter-spaced text on a baseline; align is l, m or r."""
    x -= {"l": 0, "m": text_width(text, fnt, spacing) / 2, "r": text_width(text, fnt, spacing)}[align]
    x *= SCALE
    for c in text:
        d.text((x, baseline * SCALE), c, font=fnt, fill=fill, anchor="ls")
        x += fnt.getlength(c) + spacing * SCALE


def render_background():
    big = Image.new("L", (W * SCALE, H * SCALE), WHITE)
    d = ImageDraw.Draw(big)
    s = SCALE

    # panel edge and the rule under the name
    d.rounded_rectangle((6 * s, 6 * s, (W - 7) * s, (H - 7) * s), radius=12 * s, outline=206, width=2 * s)
    d.rectangle((63 * s, 58 * s, 352 * s - 1, 59 * s - 1), fill=196)

    # product name, with a soft offset shadow, and what it is
    title = font("DejaVuSans-Bold.ttf", 28)
    draw_text(d, 64.5, 51.5, "FLICKWISE", title, 214, spacing=2)
    draw_text(d, 63, 50, "FLICKWISE", title, 16, spacing=2)
    draw_text(d, 352, 38, "bipolar leap flipper", font("DejaVuSans.ttf", 10), 112, "r")
    draw_text(d, 352, 51, "VST", font("DejaVuSans-Bold.ttf", 10), 150, "r", spacing=2)

    # scale ticks beside the two faders: ten steps over the slot's interior
    for left in SLOT_LEFTS[:2]:
        for k in range(11):
            y = SLOT_TOP + BORDER + round(k * 184 / 10)
            length = 9 if k % 5 == 0 else 5
            d.rectangle(((left - 4 - length) * s, y * s, (left - 4) * s - 1, (y + 1) * s - 1),
                        fill=150 if k % 5 == 0 else 178)
    # on and off marks beside the implode slot
    mark = font("DejaVuSans-Bold.ttf", 8)
    draw_text(d, 357, 79, "ON", mark, 150, spacing=1)
    draw_text(d, 357, 258, "OFF", mark, 150, spacing=1)

    # captions, centred under their slots
    caption = font("DejaVuSans-Bold.ttf", 12)
    for left, text in zip(SLOT_LEFTS, CAPTIONS):
        draw_text(d, left + SLOT_WIDTH / 2, 275, text, caption, 64, "m", spacing=1)

    # the maker's emblem, large and faded, lying behind the two value displays
    # a pale band that holds both displays, and the bolt in a ring between them
    d.rounded_rectangle((26 * s, 282 * s, 272 * s, 311 * s), radius=14 * s, fill=246, outline=234, width=s)
    cx, cy, r = 149, 296, 24
    d.ellipse(((cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s), fill=246, outline=234, width=4 * s)
    d.polygon(bolt_polygon(BOLT_UPRIGHT, cx - 14, cy - 19, 28, 38), fill=234)

    # the maker's logo lettering where the link button lies
    lx0, ly0, lx1, ly1 = LINK_RECT
    logo = font("DejaVuSans-Bold.ttf", 33)
    bolt_w, gap = 26, 10
    word = text_width("GRIMBOLT", logo, 4)
    x = (lx0 + lx1) / 2 - (bolt_w + gap + word) / 2
    d.polygon(bolt_polygon(BOLT_UPRIGHT, x, ly0 + 3, bolt_w, 34), fill=BLACK)
    draw_text(d, x + bolt_w + gap, ly0 + 32, "GRIMBOLT", logo, BLACK, spacing=4)

    # decorative strip along the bottom: two courses of pale blocks
    for row, top in enumerate((367, 374)):
        x = 16 - (6 if row else 0)
        while x < W - 16:
            left, right = max(x, 16), min(x + 11, W - 16)
            tone = 230 + ((x * 7 + row * 3) % 4) * 5
            d.rectangle((left * s, top * s, right * s - 1, (top + 6) * s - 1), fill=tone)
            x += 12
    draw_text(d, W / 2, 390, "GRIMBOLT  \u00b7  FLICKWISE 1.01", font("DejaVuSans.ttf", 7), 160, "m", spacing=1)

    img = big.resize((W, H), Image.BOX)
    px = [list(img.getdata())[y * W:(y + 1) * W] for y in range(H)]

    # the slots are exact: 4-pixel black borders around the light grey inside
    for left in SLOT_LEFTS:
        for y in range(SLOT_TOP, SLOT_BOTTOM + 1):
            for x in range(left, left + SLOT_WIDTH):
                inside = (left + BORDER <= x < left + SLOT_WIDTH - BORDER and
                          SLOT_TOP + BORDER <= y <= SLOT_BOTTOM - BORDER)
                px[y][x] = SLOT_GREY if inside else BLACK
    return px


def merge_levels(px, count, fixed):
    """Merges the picture's grey levels to exactly count, least visible first.

    Adjacent levels are merged by the smallest increase in squared error; a group
    holding one of the fixed levels keeps that level, and two fixed levels are
    never merged.
    """
    hist = {}
    for row in px:
        for v in row:
            hist[v] = hist.get(v, 0) + 1
    groups = [{"values": [v], "n": hist[v], "sum": v * hist[v], "sq": v * v * hist[v],
               "fixed": v if v in fixed else None} for v in sorted(hist)]
    if len(groups) < count:
        sys.exit("make-art: only %d grey levels, need %d" % (len(groups), count))

    def level(g):
        return g["fixed"] if g["fixed"] is not None else round(g["sum"] / g["n"])

    def error(g):
        c = level(g)
        return g["sq"] - 2 * c * g["sum"] + c * c * g["n"]

    def merged(a, b):
        f = a["fixed"] if a["fixed"] is not None else b["fixed"]
        return {"values": a["values"] + b["values"], "n": a["n"] + b["n"], "sum": a["sum"] + b["sum"],
                "sq": a["sq"] + b["sq"], "fixed": f}

    while len(groups) > count:
        best, best_cost = None, None
        for i in range(len(groups) - 1):
            a, b = groups[i], groups[i + 1]
            if a["fixed"] is not None and b["fixed"] is not None:
                continue
            m = merged(a, b)
            cost = error(m) - error(a) - error(b)
            if best_cost is None or cost < best_cost:
                best, best_cost = i, cost
        groups[best:best + 2] = [merged(groups[best], groups[best + 1])]
    mapping = {}
    for g in groups:
        for v in g["values"]:
            mapping[v] = level(g)
    out = [[mapping[v] for v in row] for row in px]
    levels = sorted({mapping[v] for v in mapping})
    if len(levels) != count:
        sys.exit("make-art: merging gave %d levels, not %d" % (len(levels), count))
    return out


def cut(px, rect):
    left, top, right, bottom = rect
    return [row[left:right] for row in px[top:bottom]]


def fade_levels(levels, total):
    """Maps each level to a lighter grey for the pressed link image.

    Every level but white becomes strictly lighter: 30 % of its distance from
    white is kept. Faded greys are then merged upwards, or split downwards,
    until the normal and pressed images together hold exactly total colours.
    """
    mapping = {v: (v if v == WHITE else max(v + 1, round(WHITE - (WHITE - v) * 0.3))) for v in levels}

    def count():
        return len(set(levels) | set(mapping.values()))

    while count() > total:
        faded = sorted(set(mapping.values()) - set(levels))
        if not faded:
            sys.exit("make-art: cannot merge faded greys further")
        # the faded grey with the fewest sources moves up to the next colour in use
        victim = min(faded, key=lambda t: sum(1 for v in mapping.values() if v == t))
        above = min(c for c in set(levels) | set(mapping.values()) if c > victim)
        for v in mapping:
            if mapping[v] == victim:
                mapping[v] = above
    while count() < total:
        used = set(levels) | set(mapping.values())
        moved = False
        for t in sorted(set(mapping.values())):
            sources = sorted(v for v in mapping if mapping[v] == t and v != WHITE)
            if len(sources) > 1 and sources[0] < t - 1 and (t - 1) not in used:
                mapping[sources[0]] = t - 1
                moved = True
                break
        if not moved:
            sys.exit("make-art: cannot split faded greys further")
    return mapping


# ---------------------------------------------------------------- BMP writer

def write_bmp(name, rows, bits, expected_colours):
    """Uncompressed, bottom-up DIB with a 40-byte header and a grey palette."""
    height, width = len(rows), len(rows[0])
    palette = sorted({v for r in rows for v in r})
    if len(palette) != expected_colours:
        sys.exit("make-art: %s has %d colours, not %d" % (name, len(palette), expected_colours))
    if len(palette) > (1 << bits):
        sys.exit("make-art: %s needs more than %d bits" % (name, bits))
    index = {v: i for i, v in enumerate(palette)}
    stride = (width * bits + 31) // 32 * 4
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        if bits == 8:
            line.extend(index[v] for v in row)
        else:
            for x in range(0, width, 2):
                hi = index[row[x]]
                lo = index[row[x + 1]] if x + 1 < width else 0
                line.append(hi << 4 | lo)
        line.extend(b"\0" * (stride - len(line)))
        data.extend(line)
    offset = 14 + 40 + 4 * len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835,
                       len(palette), len(palette))
    pal = b"".join(struct.pack("<BBBB", v, v, v, 0) for v in palette)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + info + pal + bytes(data))


def main():
    texture = handle_texture()
    background = merge_levels(render_background(), BACKGROUND_COLOURS, {BLACK, SLOT_GREY, WHITE})

    track = cut(background, FADER_RECTS[0])
    if track != cut(background, FADER_RECTS[1]):
        sys.exit("make-art: the two fader slots differ")

    # implode: off, off pressed, on, on pressed, each the whole slot
    off = cut(background, IMPLODE_RECT)
    inner = lambda x, y: BORDER <= x < SLOT_WIDTH - BORDER and BORDER <= y < len(off) - BORDER
    off_pressed = [[WHITE if inner(x, y) else v for x, v in enumerate(row)] for y, row in enumerate(off)]
    on, on_pressed = [], []
    for y, row in enumerate(off):
        on_row, pressed_row = [], []
        for x, v in enumerate(row):
            if inner(x, y):
                t = texture[y][x - BORDER]  # slot rows 4.. are handle rows 4..
                on_row.append(SLOT_GREY if t == WHITE else t)
                pressed_row.append(WHITE if t == WHITE else t + PRESSED_LIFT)
            else:
                on_row.append(v)
                pressed_row.append(v)
        on.append(on_row)
        on_pressed.append(pressed_row)
    implode = off + off_pressed + on + on_pressed

    normal = cut(background, LINK_RECT)
    levels = {v for r in normal for v in r}
    fade = fade_levels(levels, LINK_COLOURS)
    link = normal + [[fade[v] for v in row] for row in normal]

    write_bmp("background.bmp", background, 8, BACKGROUND_COLOURS)
    write_bmp("track.bmp", track, 4, 2)
    write_bmp("handle.bmp", texture, 4, 12)
    write_bmp("implode.bmp", implode, 8, IMPLODE_COLOURS)
    write_bmp("link.bmp", link, 8, LINK_COLOURS)


if __name__ == "__main__":
    main()
