#!/usr/bin/env python3
"""Draws the big list's scroll buttons (17 x 17, 24-bit BMP), normal (0) and
pressed (2); the pressed state 1 falls back to 0 in the control. Run once;
the output files are kept in the repository."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pictures import bmp24  # noqa: E402

W = H = 17
GREY, BLACK, WHITE, DARK = (192, 192, 192), (0, 0, 0), (255, 255, 255), (128, 128, 128)


def write_bmp(path, pixels, w, h):
    bmp24(path, w, h, lambda x, y: pixels[y][x])


def button(pressed, up, double):
    px = [[GREY] * W for _ in range(H)]
    for i in range(W):
        px[0][i] = px[H - 1][i] = BLACK
        px[i][0] = px[i][W - 1] = BLACK
    light, shade = (DARK, GREY) if pressed else (WHITE, DARK)
    for i in range(1, W - 1):
        px[1][i] = light
        px[i][1] = light
        px[H - 2][i] = shade
        px[i][W - 2] = shade
    shift = 1 if pressed else 0
    # One or two arrow heads, pointing up or down.
    heads = [4, 9] if double else [6]
    for top in heads:
        for k in range(4):
            y = top + k if up else top + 3 - k
            for x in range(8 - k, 9 + k + 1):
                px[y + shift][x + shift] = BLACK
    return px


for base, up, double in (("pgup", True, True), ("up", True, False), ("down", False, False), ("pgdn", False, True)):
    for state in (0, 2):
        write_bmp("biglist_%s%d.bmp" % (base, state), button(state == 2, up, double), W, H)
