#!/usr/bin/env python3
"""Draws the application icon: a small chart with e^sin(2x) in red and its derivative in blue
on a white plot area with black axes, and writes it three ways:

- derivplot.ico: one 32 x 32 image in 16 colours (4 bits per pixel), the classic icon format
  that the program carries as MAINICON;
- derivplot.png: the same 32 x 32 pixels with transparency, for the desktop's icon theme;
- derivplot.svg: the same picture drawn with lines instead of pixels, for any size.

Run from this folder: python3 make_icon.py
"""
import math
import struct
import zlib

SIZE = 32
# The standard 16-colour palette, as (blue, green, red, reserved).
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128),
    (128, 0, 0), (128, 0, 128), (128, 128, 0), (192, 192, 192),
    (128, 128, 128), (0, 0, 255), (0, 255, 0), (0, 255, 255),
    (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255),
]  # (r, g, b)
BLACK, GREY, SILVER, RED, BLUE, WHITE = 0, 8, 7, 12, 9, 15
TRANSPARENT = None


def draw():
    px = [[TRANSPARENT] * SIZE for _ in range(SIZE)]
    # Plot area: white with a black frame, leaving a one-pixel transparent border.
    for y in range(1, SIZE - 1):
        for x in range(1, SIZE - 1):
            edge = x in (1, SIZE - 2) or y in (1, SIZE - 2)
            px[y][x] = BLACK if edge else WHITE
    # Light grid and the x axis through the middle.
    mid = SIZE // 2
    for i in range(2, SIZE - 2):
        if i % 2 == 0:
            px[8][i] = px[24][i] = SILVER
            px[i][mid] = SILVER
    for i in range(2, SIZE - 2):
        px[mid][i] = GREY

    def plot(f, colour, scale):
        prev = None
        for x in range(2, SIZE - 2):
            t = -math.pi + (x - 2) * (2 * math.pi) / (SIZE - 5)
            y = mid - f(t) * scale
            y = max(2, min(SIZE - 3, int(round(y))))
            if prev is not None:
                lo, hi = sorted((prev, y))
                for yy in range(lo, hi + 1):
                    px[yy][x] = colour
            px[y][x] = colour
            prev = y

    plot(lambda t: 2 * math.cos(2 * t) * math.exp(math.sin(2 * t)), BLUE, 13 / 2.92)
    plot(lambda t: math.exp(math.sin(2 * t)), RED, 13 / 2.92)
    return px


def ico(px):
    rows = b""
    mask = b""
    for y in reversed(range(SIZE)):  # bottom-up
        row = bytearray()
        for x in range(0, SIZE, 2):
            a = px[y][x] if px[y][x] is not None else 0
            b = px[y][x + 1] if px[y][x + 1] is not None else 0
            row.append((a << 4) | b)
        rows += bytes(row)
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if px[y][x] is None else 0)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(rows) + len(mask),
                         0, 0, 16, 0)
    image = header + palette + rows + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def png(px):
    """The pixels as an 8-bit RGBA PNG; pixels outside the icon are fully transparent."""
    raw = b""
    for row in px:
        raw += b"\0"  # no filter
        for index in row:
            raw += bytes((0, 0, 0, 0)) if index is None else bytes(PALETTE[index]) + b"\xff"

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def hex_colour(index):
    return "#%02x%02x%02x" % PALETTE[index]


def svg():
    """The picture of draw() in vector form, on the same 32-unit grid: a pixel (x, y) there is
    the unit square from (x, y) to (x + 1, y + 1), so lines run through pixel centres."""
    mid = SIZE // 2
    lo, hi = 2.5, SIZE - 2.5

    def curve(f, index, scale):
        points = []
        steps = 200
        for i in range(steps + 1):
            t = -math.pi + i * 2 * math.pi / steps
            x = lo + (t + math.pi) * (SIZE - 5) / (2 * math.pi)
            y = min(hi, max(lo, mid + 0.5 - f(t) * scale))
            points.append("%.3f,%.3f" % (x, y))
        return ('  <polyline points="%s" fill="none" stroke="%s" stroke-width="1" '
                'stroke-linejoin="round" stroke-linecap="round"/>' % (" ".join(points),
                                                                      hex_colour(index)))

    def dotted(x1, y1, x2, y2):
        return ('  <line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="1" '
                'stroke-dasharray="1 1"/>' % (x1, y1, x2, y2, hex_colour(SILVER)))

    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
        % (SIZE, SIZE, SIZE, SIZE),
        '  <title>derivplot</title>',
        '  <rect x="1.5" y="1.5" width="%d" height="%d" fill="%s" stroke="%s" stroke-width="1"/>'
        % (SIZE - 3, SIZE - 3, hex_colour(WHITE), hex_colour(BLACK)),
        dotted(2, 8.5, SIZE - 2, 8.5),
        dotted(2, 24.5, SIZE - 2, 24.5),
        dotted(mid + 0.5, 2, mid + 0.5, SIZE - 2),
        '  <line x1="2" y1="%g" x2="%d" y2="%g" stroke="%s" stroke-width="1"/>'
        % (mid + 0.5, SIZE - 2, mid + 0.5, hex_colour(GREY)),
        curve(lambda t: 2 * math.cos(2 * t) * math.exp(math.sin(2 * t)), BLUE, 13 / 2.92),
        curve(lambda t: math.exp(math.sin(2 * t)), RED, 13 / 2.92),
        '</svg>',
    ]
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    pixels = draw()
    with open("derivplot.ico", "wb") as out:
        out.write(ico(pixels))
    with open("derivplot.png", "wb") as out:
        out.write(png(pixels))
    with open("derivplot.svg", "w", encoding="utf-8") as out:
        out.write(svg())
