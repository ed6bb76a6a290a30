#!/usr/bin/env python3
"""Draws the action timer's bitmaps (52 x 26, 24-bit BMP). Run once; the
output files are kept in the repository."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pictures import bmp24  # noqa: E402

W, H = 52, 26
GREY, BLACK, WHITE, DARK = (192, 192, 192), (0, 0, 0), (255, 255, 255), (128, 128, 128)
RED, GREEN = (200, 0, 0), (0, 150, 0)


def write_bmp(path, pixels, w, h):
    bmp24(path, w, h, lambda x, y: pixels[y][x])


def face():
    px = [[GREY] * W for _ in range(H)]
    cx, cy, r = W // 2 - 12, H // 2, 10
    for y in range(H):
        for x in range(W):
            d = math.hypot(x - cx, y - cy)
            if d <= r - 1:
                px[y][x] = WHITE
            elif d <= r:
                px[y][x] = BLACK
    return px, cx, cy, r


def hand(step):
    px, cx, cy, r = face()
    angle = math.radians(step * 72 - 90)
    for t in range(0, 80):
        f = t / 80 * (r - 2)
        px[int(round(cy + f * math.sin(angle)))][int(round(cx + f * math.cos(angle)))] = RED
    px[cy][cx] = BLACK
    return px


def start_stop(stop):
    px, cx, cy, r = face()
    for y in range(6, 20):
        for x in range(30, 46):
            if stop:
                if 8 <= y < 18 and 32 <= x < 42:
                    px[y][x] = RED
            elif x - 32 <= (y - 6 if y < 13 else 19 - y) * 1.4 and x >= 32:
                px[y][x] = GREEN
    return px


for i in range(6):
    write_bmp("actiontimer_hand%d.bmp" % i, hand(i), W, H)
write_bmp("actiontimer_start.bmp", start_stop(False), W, H)
write_bmp("actiontimer_stop.bmp", start_stop(True), W, H)
