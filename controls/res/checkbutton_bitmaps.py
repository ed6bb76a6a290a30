#!/usr/bin/env python3
"""Draws the check button's check marks (7 x 7, 24-bit BMP): black on white,
and dark grey on white for a disabled button. Run once."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pictures import bmp24  # noqa: E402

W = H = 7
MARK = ["......#", ".....##", "#...##.", "##.##..", ".###...", "..#....", "......."]


def write_bmp(path, ink):
    bmp24(path, W, H, lambda x, y: ink if MARK[y][x] == "#" else (255, 255, 255))


write_bmp("checkbutton_check.bmp", (0, 0, 0))
write_bmp("checkbutton_disabled.bmp", (128, 128, 128))
