#!/usr/bin/env python3
"""Draws the flag pictures of the shipped languages as 48 x 48 BMP files.

Each flag is 46 x 30 pixels with a grey outline, drawn from the picture's top-left
area; the rest of the picture is the see-through colour (magenta, the colour of the
bottom-left pixel), so that only the flag shows in the options dialog.

Usage: scripts/make-flags.py OUTPUT_FOLDER
"""
import math
import struct
import sys
from pathlib import Path

SIZE = 48
TOP = 9
WIDTH, HEIGHT = 46, 30
LEFT = 1
KEY = (255, 0, 255)
OUTLINE = (96, 96, 96)


def vertical(*colours):
    return lambda x, y: colours[min(len(colours) - 1, x * len(colours) // WIDTH)]


def horizontal(*bands):
    """Bands as (colour, weight) pairs, top to bottom."""
    total = sum(weight for _, weight in bands)

    def colour(x, y):
        edge = 0.0
        for band, weight in bands:
            edge += weight * HEIGHT / total
            if y < edge:
                return band
        return bands[-1][0]

    return colour


def union(x, y):
    blue, red, white = (1, 33, 105), (200, 16, 46), (255, 255, 255)
    cx, cy = (WIDTH - 1) / 2, (HEIGHT - 1) / 2
    if abs(x - cx) <= 2 or abs(y - cy) <= 2:
        return red
    if abs(x - cx) <= 4 or abs(y - cy) <= 4:
        return white
    # Distance to the two diagonals of the field.
    slope = HEIGHT / WIDTH
    d1 = abs(y - slope * x) / math.hypot(1, slope)
    d2 = abs(y - (HEIGHT - 1 - slope * x)) / math.hypot(1, slope)
    if min(d1, d2) <= 1.2:
        return red
    if min(d1, d2) <= 3:
        return white
    return blue


def plain(x, y):
    return (236, 236, 236)


FLAGS = {
    "English": union,
    "Italiano": vertical((0, 146, 70), (255, 255, 255), (206, 43, 55)),
    "Deutsch": horizontal(((0, 0, 0), 1), ((221, 0, 0), 1), ((255, 206, 0), 1)),
    "Français": vertical((0, 35, 149), (255, 255, 255), (237, 41, 57)),
    "Español": horizontal(((170, 21, 27), 1), ((241, 191, 0), 2), ((170, 21, 27), 1)),
    "DefaultFlag": plain,
}


def pixel(draw, x, y):
    fx, fy = x - LEFT, y - TOP
    if not (-1 <= fx <= WIDTH and -1 <= fy <= HEIGHT):
        return KEY
    if fx in (-1, WIDTH) or fy in (-1, HEIGHT):
        return OUTLINE
    return draw(fx, fy)


def bmp(draw):
    row_size = (SIZE * 3 + 3) // 4 * 4
    data = bytearray()
    for y in reversed(range(SIZE)):  # BMP rows go from the bottom up
        row = bytearray()
        for x in range(SIZE):
            r, g, b = pixel(draw, x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, draw in FLAGS.items():
        (out / f"{name}.bmp").write_bytes(bmp(draw))


if __name__ == "__main__":
    main()
