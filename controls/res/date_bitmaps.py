#!/usr/bin/env python3
"""Draws the date field's calendar button pictures (16 x 16, 24-bit BMP): a
small calendar page. Run once."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pictures import bmp24  # noqa: E402

W = H = 16
GREY, BLACK, WHITE, RED, DARK = (192, 192, 192), (0, 0, 0), (255, 255, 255), (192, 0, 0), (128, 128, 128)


def write_bmp(path, pixels):
    bmp24(path, W, H, lambda x, y: pixels[y][x])


def page(shade):
    px = [[GREY] * W for _ in range(H)]
    for y in range(2, 14):
        for x in range(2, 14):
            edge = x in (2, 13) or y in (2, 13)
            px[y][x] = BLACK if edge else (RED if y < 5 else WHITE)
    for y in range(6, 13, 2):
        for x in range(4, 13, 2):
            px[y][x] = shade
    return px


write_bmp("date_calbutton0.bmp", page(BLACK))
write_bmp("date_calbutton1.bmp", page(DARK))
