#!/usr/bin/env python3
"""Draws the calendar pop-up's four button bitmaps (16 x 16, 24-bit BMP):
black arrows on white, combined with the cell by AND. Run once."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pictures import bmp24  # noqa: E402

W = H = 16


def write_bmp(path, pixels):
    bmp24(path, W, H, lambda x, y: pixels[y][x])


def arrows(count, left):
    px = [[(255, 255, 255)] * W for _ in range(H)]
    width = 5
    start = (W - count * width) // 2
    for k in range(count):
        for d in range(width):
            x = start + k * width + (d if left else width - 1 - d)
            for y in range(8 - d, 8 + d + 1):
                px[y][x] = (0, 0, 0)
    return px


write_bmp("calendar_prevyear.bmp", arrows(2, True))
write_bmp("calendar_prevmonth.bmp", arrows(1, True))
write_bmp("calendar_nextmonth.bmp", arrows(1, False))
write_bmp("calendar_nextyear.bmp", arrows(2, False))
