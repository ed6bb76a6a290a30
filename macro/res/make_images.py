#!/usr/bin/env python3
"""Draws the macro manager's tool-button pictures and icons.

Run once from this folder; the files it writes are kept in the repository.
Each button picture is 32 x 28 (the button's size): a grey face with a
raised edge and a glyph. Variants: Off (the glyph in grey), Press (the edge
sunk, the glyph one pixel down and right), On (latched: sunk edge on a
lighter face).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pictures import bmp24, icon  # noqa: E402

W, H = 32, 28
FACE = (192, 192, 192)
LIGHT = (224, 224, 224)
WHITE = (255, 255, 255)
SHADOW = (128, 128, 128)
BLACK = (0, 0, 0)
GREY_GLYPH = (128, 128, 128)


# Glyphs: functions of (x, y) in a 20 x 16 box -> colour or None.
def play(x, y):
    # A triangle pointing right.
    if 5 <= x <= 14 and abs(y - 7.5) <= (14 - x) * 0.6:
        return (0, 128, 0)
    return None


def stop(x, y):
    return BLACK if 5 <= x <= 14 and 3 <= y <= 12 else None


def pause(x, y):
    return (0, 0, 128) if 3 <= y <= 12 and (5 <= x <= 7 or 12 <= x <= 14) else None


def record(x, y):
    return (192, 0, 0) if (x - 9.5) ** 2 + (y - 7.5) ** 2 <= 25 else None


def rewind(x, y):
    if 3 <= x <= 4 and 3 <= y <= 12:
        return BLACK
    for tip in (5, 11):
        if tip <= x <= tip + 6 and abs(y - 7.5) <= (x - tip) * 0.75:
            return BLACK
    return None


def forward(x, y):
    if 15 <= x <= 16 and 3 <= y <= 12:
        return BLACK
    for tip in (14, 8):
        if tip - 6 <= x <= tip and abs(y - 7.5) <= (tip - x) * 0.75:
            return BLACK
    return None


def func(x, y):
    # "f()" in bars: an f, then the two parentheses.
    f = (x == 6 and 3 <= y <= 12) or (y == 3 and 6 <= x <= 9) or (y == 7 and 4 <= x <= 8)
    left = (x == 11 and 5 <= y <= 10) or (x == 12 and y in (4, 11))
    right = (x == 16 and 5 <= y <= 10) or (x == 15 and y in (4, 11))
    return (0, 0, 128) if f or left or right else None


def calc(x, y):
    # "=" with a small plus above.
    eq = (y in (8, 9) or y in (12, 13)) and 4 <= x <= 15
    plus = (x in (9, 10) and 1 <= y <= 6) or (y in (3, 4) and 7 <= x <= 12)
    return (128, 0, 0) if eq or plus else None


def branch(x, y):
    # A stem that splits in two arrows.
    stem = x in (4, 5) and 3 <= y <= 12
    up = y in (3, 4) and 4 <= x <= 14
    down = y in (11, 12) and 4 <= x <= 14
    heads = (x == 15 and 1 <= y <= 6) or (x == 16 and 2 <= y <= 5) or (x == 17 and 3 <= y <= 4) or \
            (x == 15 and 9 <= y <= 14) or (x == 16 and 10 <= y <= 13) or (x == 17 and 11 <= y <= 12)
    return (0, 96, 96) if stem or up or down or heads else None


def button(glyph, variant):
    sunk = variant in ("Press", "On")
    face = LIGHT if variant == "On" else FACE
    shift = 1 if variant == "Press" else 0

    def px(x, y):
        if x == 0 or y == 0 or x == W - 1 or y == H - 1:
            return BLACK
        top_left = x == 1 or y == 1
        bottom_right = x == W - 2 or y == H - 2
        if top_left:
            return SHADOW if sunk else WHITE
        if bottom_right:
            return WHITE if sunk else SHADOW
        g = glyph(x - 6 - shift, y - 6 - shift)
        if g is not None:
            return GREY_GLYPH if variant == "Off" else g
        return face
    return px


SETS = {
    "Play": (play, ["", "Off", "Press", "On"]),
    "Record": (record, ["", "Off", "Press", "On"]),
    "Forward": (forward, ["", "Off", "Press"]),
    "Rewind": (rewind, ["", "Off", "Press"]),
    "Stop": (stop, ["", "Off", "Press"]),
    "Pause": (pause, ["", "On", "Press"]),
    "Func": (func, ["", "Press"]),
    "Calc": (calc, ["", "Press"]),
    "Branch": (branch, ["", "Press"]),
}

for name, (glyph, variants) in SETS.items():
    for v in variants:
        bmp24("%s%s.bmp" % (name.lower(), v.lower()), W, H, button(glyph, v))


def sheet_icon(band):
    """A sheet of numbered lines with a coloured band and a play triangle."""
    def px(x, y):
        if x < 4 or x > 27 or y < 2 or y > 29:
            return None
        if x in (4, 27) or y in (2, 29):
            return BLACK
        if y in (5, 6, 7):
            return band
        if 10 <= y <= 26 and y % 4 == 2 and 7 <= x <= 24:
            return (0, 0, 128) if x <= 9 else (64, 64, 64)
        if 14 <= x <= 22 and 16 <= y <= 26 and abs(y - 21) <= (22 - x) * 0.6:
            return (0, 128, 0)
        return WHITE
    return px


icon("zmacro.ico", sheet_icon((0, 96, 160)))
icon("macro.ico", sheet_icon((128, 128, 128)))
