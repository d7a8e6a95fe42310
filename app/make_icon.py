#!/usr/bin/env python3
"""Draws the application icon: a small chart with e^sin(2x) in red and its derivative in blue
on a white plot area with black axes, and writes it as derivplot.ico: one 32 x 32 image in 16
colours (4 bits per pixel), the classic icon format.

Run from this folder: python3 make_icon.py
"""
import math
import struct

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


if __name__ == "__main__":
    with open("derivplot.ico", "wb") as out:
        out.write(ico(draw()))
