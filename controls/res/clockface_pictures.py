#!/usr/bin/env python3
"""Draws the clock face's small sun (16 x 16, 24-bit BMP) and its grab cursor
(32 x 32 monochrome CUR, hot spot in the palm). Run once; the output files
are kept in the repository."""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pictures import bmp24  # noqa: E402

GREY, YELLOW, ORANGE = (192, 192, 192), (255, 255, 0), (255, 128, 0)


def sun():
    w = h = 16
    px = [[GREY] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            d = math.hypot(x - 7.5, y - 7.5)
            if d <= 4:
                px[y][x] = YELLOW
            elif d <= 7.5:
                a = math.degrees(math.atan2(y - 7.5, x - 7.5)) % 45
                if a < 12 or a > 33:
                    px[y][x] = ORANGE
    bmp24("clockface_sun.bmp", w, h, lambda x, y: px[y][x])


def grab():
    """A closed hand: a rounded fist with four knuckles on top."""
    size = 32
    inside, outline = set(), set()
    for y in range(size):
        for x in range(size):
            fist = 8 <= x <= 23 and 12 <= y <= 26
            knuckle = any(math.hypot(x - cx, y - 12) <= 2.5 for cx in (10, 14, 18, 22))
            thumb = math.hypot(x - 7, y - 18) <= 3
            if fist or knuckle or thumb:
                inside.add((x, y))
    for (x, y) in inside:
        if any((x + dx, y + dy) not in inside for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
            outline.add((x, y))
    xor = bytearray(128)
    andm = bytearray(b"\xff" * 128)
    for y in range(size):
        r = size - 1 - y  # bottom-up rows, 4 bytes each
        for x in range(size):
            bit = 0x80 >> (x % 8)
            if (x, y) in inside:
                andm[r * 4 + x // 8] &= ~bit & 0xFF
                if (x, y) not in outline:
                    xor[r * 4 + x // 8] |= bit  # white inside, black outline
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, 256, 0, 0, 2, 0)
    colours = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + colours + bytes(xor) + bytes(andm)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 16, 18, len(image), 6 + 16)
    with open("clockface_grab.cur", "wb") as f:
        f.write(directory + entry + image)


sun()
grab()
