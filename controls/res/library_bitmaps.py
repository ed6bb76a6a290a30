#!/usr/bin/env python3
"""Draws the library-wide bitmaps of CVNCTL (24-bit BMP): the program
buttons (20 x 18), the 48 x 24 button faces, the OK, Cancel, Home and End
pictures in their normal (0) and pressed (2) forms, and the sun. Run once
from this folder; the output files are kept in the repository."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pictures import bmp24  # noqa: E402

GREY, BLACK, WHITE, DARK = (192, 192, 192), (0, 0, 0), (255, 255, 255), (128, 128, 128)
RED, GREEN, BLUE, YELLOW = (192, 0, 0), (0, 128, 0), (0, 0, 192), (255, 255, 0)
NAVY, TEAL, BROWN, ORANGE = (0, 0, 128), (0, 128, 128), (128, 64, 0), (255, 160, 0)


class Picture:
    def __init__(self, w, h, ground=GREY):
        self.w, self.h = w, h
        self.px = [[ground] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1):
            self.put(x, y0, c)
            self.put(x, y1 - 1, c)
        for y in range(y0, y1):
            self.put(x0, y, c)
            self.put(x1 - 1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def disc(self, cx, cy, r, c, edge=None):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x - cx, y - cy)
                if d <= r:
                    self.put(x, y, edge if edge is not None and d > r - 1 else c)

    def save(self, path):
        bmp24(path, self.w, self.h, lambda x, y: self.px[y][x])


def raised(p, pressed=False):
    """A button face: black outline, white/dark edges (reversed when pressed)."""
    p.frame(0, 0, p.w, p.h, BLACK)
    hi, lo = (DARK, WHITE) if pressed else (WHITE, DARK)
    p.line(1, 1, p.w - 2, 1, hi)
    p.line(1, 1, 1, p.h - 2, hi)
    p.line(1, p.h - 2, p.w - 2, p.h - 2, lo)
    p.line(p.w - 2, 1, p.w - 2, p.h - 2, lo)


def program_button(draw):
    p = Picture(20, 18)
    raised(p)
    draw(p)
    return p


def contact(p):      # a card index card with a person
    p.fill(3, 4, 17, 14, WHITE)
    p.frame(3, 4, 17, 14, BLACK)
    p.disc(7, 7, 1.5, NAVY)
    p.fill(5, 10, 10, 13, NAVY)
    for y in (7, 9, 11):
        p.line(11, y, 15, y, DARK)


def word(p):         # a page of text
    p.fill(5, 2, 15, 16, WHITE)
    p.frame(5, 2, 15, 16, BLACK)
    for y in range(4, 15, 2):
        p.line(7, y, 13, y, BLUE)


def time(p):         # a clock
    p.disc(9.5, 8.5, 6, WHITE, BLACK)
    p.line(10, 9, 10, 4, BLACK)
    p.line(10, 9, 13, 9, RED)


def mail(p):         # an envelope
    p.fill(3, 4, 17, 14, WHITE)
    p.frame(3, 4, 17, 14, BLACK)
    p.line(3, 4, 10, 10, BLACK)
    p.line(16, 4, 10, 10, BLACK)


def macro(p):        # a cassette
    p.fill(3, 4, 17, 14, BROWN)
    p.frame(3, 4, 17, 14, BLACK)
    p.fill(5, 6, 15, 10, WHITE)
    p.disc(7, 8, 1.2, BLACK)
    p.disc(12, 8, 1.2, BLACK)


def globe(p):        # the globe with its meridians
    p.disc(9.5, 8.5, 6, TEAL, BLACK)
    p.line(4, 8, 15, 8, WHITE)
    p.line(10, 3, 10, 14, WHITE)
    p.line(7, 4, 7, 13, GREEN)
    p.line(13, 4, 13, 13, GREEN)


def dialer(p):       # a telephone
    p.fill(4, 9, 16, 15, BLACK)
    p.fill(3, 4, 17, 7, BLACK)
    p.fill(6, 10, 14, 14, DARK)
    p.put(8, 11, WHITE)
    p.put(10, 11, WHITE)
    p.put(12, 11, WHITE)
    p.put(8, 13, WHITE)
    p.put(10, 13, WHITE)
    p.put(12, 13, WHITE)


def calculator(p):   # a calculator with its display and keys
    p.fill(5, 2, 15, 16, DARK)
    p.frame(5, 2, 15, 16, BLACK)
    p.fill(6, 3, 14, 6, GREEN)
    for y in (8, 10, 12, 14):
        for x in (7, 9, 11, 13):
            p.put(x, y, WHITE)


def face48(pressed):
    p = Picture(48, 24)
    raised(p, pressed)
    return p


def check(p, dx):    # a green tick
    p.line(6 + dx, 10 + dx, 9 + dx, 14 + dx, GREEN)
    p.line(7 + dx, 10 + dx, 10 + dx, 14 + dx, GREEN)
    p.line(9 + dx, 14 + dx, 17 + dx, 5 + dx, GREEN)
    p.line(10 + dx, 14 + dx, 18 + dx, 5 + dx, GREEN)


def cross(p, dx):    # a red cross
    for k in (0, 1):
        p.line(6 + dx + k, 5 + dx, 16 + dx + k, 15 + dx, RED)
        p.line(16 + dx + k, 5 + dx, 6 + dx + k, 15 + dx, RED)


def home(p, dx):     # an arrow to the first place: |<
    p.line(6 + dx, 5 + dx, 6 + dx, 15 + dx, NAVY)
    p.line(7 + dx, 5 + dx, 7 + dx, 15 + dx, NAVY)
    for i in range(6):
        p.line(9 + dx + i, 10 + dx - i, 9 + dx + i, 10 + dx + i, NAVY)
    p.fill(15 + dx, 9 + dx, 18 + dx, 12 + dx, NAVY)


def end(p, dx):      # an arrow to the last place: >|
    p.line(17 + dx, 5 + dx, 17 + dx, 15 + dx, NAVY)
    p.line(16 + dx, 5 + dx, 16 + dx, 15 + dx, NAVY)
    for i in range(6):
        p.line(14 + dx - i, 10 + dx - i, 14 + dx - i, 10 + dx + i, NAVY)
    p.fill(5 + dx, 9 + dx, 8 + dx, 12 + dx, NAVY)


def small_button(draw, pressed):
    p = Picture(24, 22)
    raised(p, pressed)
    draw(p, 1 if pressed else 0)
    return p


def sun():
    p = Picture(16, 16)
    for k in range(8):
        a = k * math.pi / 4
        p.line(round(7.5 + 4 * math.cos(a)), round(7.5 + 4 * math.sin(a)),
               round(7.5 + 7 * math.cos(a)), round(7.5 + 7 * math.sin(a)), ORANGE)
    p.disc(7.5, 7.5, 3.6, YELLOW, ORANGE)
    return p


def main():
    buttons = {"bncontact": contact, "bnword": word, "bntime": time, "bnmail": mail,
               "bnmacro": macro, "bnglobal": globe, "bndialer": dialer, "bncalculator": calculator}
    for name, draw in buttons.items():
        program_button(draw).save(name + ".bmp")
    face48(False).save("b48x24n.bmp")
    face48(True).save("b48x24p.bmp")
    for name, draw in (("ok", check), ("cancel", cross), ("bhome", home), ("bend", end)):
        small_button(draw, False).save(name + "0.bmp")
        small_button(draw, True).save(name + "2.bmp")
    sun().save("sun.bmp")


if __name__ == "__main__":
    main()
