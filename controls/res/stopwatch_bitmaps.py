#!/usr/bin/env python3
"""Draws the stop-watch's nine button pictures (16 x 16, 24-bit BMP): start,
stop and reset, each disabled, normal and pressed. Run once; the output files
are kept in the repository."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pictures import bmp24  # noqa: E402

W = H = 16
GREY, BLACK, WHITE, DARK = (192, 192, 192), (0, 0, 0), (255, 255, 255), (128, 128, 128)
GREEN, RED, BLUE = (0, 150, 0), (200, 0, 0), (0, 0, 180)


def write_bmp(path, pixels):
    bmp24(path, W, H, lambda x, y: pixels[y][x])


def glyph(kind):
    """The set pixels of a glyph."""
    pts = set()
    if kind == "start":  # a triangle pointing right
        for x in range(5, 12):
            for y in range(4 + (x - 5) // 2, 12 - (x - 5) // 2):
                pts.add((x, y))
    elif kind == "stop":  # a square
        pts = {(x, y) for x in range(5, 11) for y in range(5, 11)}
    else:  # reset: a ring with a gap
        for x in range(16):
            for y in range(16):
                d = (x - 7.5) ** 2 + (y - 7.5) ** 2
                if 9 <= d <= 18 and not (x > 8 and y < 7):
                    pts.add((x, y))
    return pts


def picture(kind, state):
    px = [[GREY] * W for _ in range(H)]
    light, shade = (DARK, WHITE) if state == "sel" else (WHITE, DARK)
    for i in range(W):
        px[0][i] = px[i][0] = light
        px[H - 1][i] = px[i][W - 1] = shade
    colour = {"start": GREEN, "stop": RED, "reset": BLUE}[kind]
    if state == "dis":
        colour = DARK
    shift = 1 if state == "sel" else 0
    for (x, y) in glyph(kind):
        if 0 < x + shift < W - 1 and 0 < y + shift < H - 1:
            px[y + shift][x + shift] = colour
    return px


for kind in ("start", "stop", "reset"):
    for state in ("dis", "ena", "sel"):
        write_bmp("stopwatch_%s_%s.bmp" % (state, kind), picture(kind, state))
