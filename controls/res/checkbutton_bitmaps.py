#!/usr/bin/env python3
"""Draws the check button's check marks (7 x 7, 24-bit BMP): black on white,
and dark grey on white for a disabled button. Run once."""
import struct

W = H = 7
MARK = ["......#", ".....##", "#...##.", "##.##..", ".###...", "..#....", "......."]


def write_bmp(path, ink):
    row = (W * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        line = bytearray()
        for x in range(W):
            r, g, b = ink if MARK[y][x] == "#" else (255, 255, 255)
            line += bytes((b, g, r))
        data += line + b"\0" * (row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


write_bmp("checkbutton_check.bmp", (0, 0, 0))
write_bmp("checkbutton_disabled.bmp", (128, 128, 128))
