#!/usr/bin/env python3
"""Draws the calendar pop-up's four button bitmaps (16 x 16, 24-bit BMP):
black arrows on white, combined with the cell by AND. Run once."""
import struct

W = H = 16


def write_bmp(path, pixels):
    row = (W * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        line = bytearray()
        for x in range(W):
            r, g, b = pixels[y][x]
            line += bytes((b, g, r))
        data += line + b"\0" * (row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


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
