#!/usr/bin/env python3
"""Draws the date field's calendar button pictures (16 x 16, 24-bit BMP): a
small calendar page. Run once."""
import struct

W = H = 16
GREY, BLACK, WHITE, RED, DARK = (192, 192, 192), (0, 0, 0), (255, 255, 255), (192, 0, 0), (128, 128, 128)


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
