"""Writers of the picture files the programs' resources are drawn into:
24-bit and monochrome BMP files, and 32 x 32 icons and cursors with their
AND masks. The res/make_images.py scripts import this module.

A pixel function gives (r, g, b) for (x, y), y counted from the top; for
icons and cursors None is a transparent pixel.
"""
import struct


def _mono_rows(w, h, bit):
    """Rows bottom-up, each padded to 32 bits; bit(x, y) true sets the
    pixel's bit, the first pixel in the top bit of the row's first byte."""
    row = ((w + 31) // 32) * 4
    data = bytearray()
    for y in range(h - 1, -1, -1):
        bits = 0
        for x in range(w):
            if bit(x, y):
                bits |= 1 << (row * 8 - 1 - x)
        data += bits.to_bytes(row, "big")
    return bytes(data)


def bmp24(path, w, h, pixel):
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, "wb").write(header + info + data)


def bmp1(path, w, h, white):
    """A monochrome bitmap: white(x, y) true gives a white pixel."""
    data = _mono_rows(w, h, white)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    off = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", off + len(data), 0, 0, off)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 1, 0, len(data), 2835, 2835, 2, 2)
    open(path, "wb").write(header + info + palette + data)


def dib32_with_mask(w, h, pixel):
    """BITMAPINFOHEADER + 32-bit XOR image + 1-bit AND mask (for ICO/CUR)."""
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            p = pixel(x, y)
            xor += bytes((0, 0, 0, 0)) if p is None else bytes((p[2], p[1], p[0], 255))
    mask = _mono_rows(w, h, lambda x, y: pixel(x, y) is None)
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return info + bytes(xor) + mask


def icon(path, pixel, kind=1, hotspot=(0, 0)):
    """A 32 x 32 icon (kind 1) or cursor (kind 2, with its hot spot)."""
    w = h = 32
    image = dib32_with_mask(w, h, pixel)
    planes, bits = (1, 32) if kind == 1 else hotspot
    entry = struct.pack("<BBBBHHII", w, h, 0, 0, planes, bits, len(image), 22)
    open(path, "wb").write(struct.pack("<HHH", 0, kind, 1) + entry + image)
