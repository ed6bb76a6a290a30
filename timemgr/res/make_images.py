#!/usr/bin/env python3
"""Draws the time manager's icons and bitmaps and writes bitmaps.rc.

Run once from this folder; the files it writes are kept in the repository.
Masks are monochrome: black where the picture is, white where the ground
shows through.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pictures import bmp1, bmp24, icon  # noqa: E402

GREY = (192, 192, 192)
DARK = (127, 127, 127)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)

# ------------------------------------------------------------------ icons

def calendar_icon(band):
    def px(x, y):
        if x < 3 or x > 28 or y < 4 or y > 28:
            return None
        if x in (3, 28) or y in (4, 28):
            return BLACK
        if y < 10:
            return band
        # A grid of days, today marked.
        if (x - 4) % 5 == 0 or (y - 10) % 4 == 0:
            return DARK
        if 19 <= x <= 23 and 15 <= y <= 17:
            return (255, 0, 0)
        return WHITE
    return px

icon("appoint.ico", calendar_icon((0, 64, 160)))
icon("appointmdi.ico", calendar_icon((0, 128, 96)))

# ----------------------------------------------------- navigation buttons

def arrow_shape(w, h, heads, rightwards):
    """One or two solid triangles pointing left or right."""
    def inside(x, y):
        span = w // heads
        for k in range(heads):
            lx = x - k * span
            if not 0 <= lx < span:
                continue
            depth = lx if rightwards else span - 1 - lx
            half = h // 2
            if abs(y - half) <= half - depth * half // max(span - 1, 1):
                return True
        return False
    return inside

for name, heads, right in (("reverse", 1, False), ("forward", 1, True), ("fastreverse", 2, False),
                           ("fastforward", 2, True)):
    shape = arrow_shape(10, 9, heads, right)
    bmp24(name + ".bmp", 10, 9, lambda x, y, s=shape: BLACK if s(x, y) else GREY)

# ------------------------------------------------------------- moon phases

def disc(x, y, r=3.6):
    return (x - 3.5) ** 2 + (y - 3.5) ** 2 <= r * r

bmp1("moonmask.bmp", 8, 8, lambda x, y: not disc(x, y))
MOONLIT = (255, 255, 160)
MOONDARK = (64, 64, 96)
for name, lit in (("newmoon", lambda x: False), ("firstquarter", lambda x: x >= 4),
                  ("fullmoon", lambda x: True), ("lastquarter", lambda x: x < 4)):
    bmp24(name + ".bmp", 8, 8, lambda x, y, l=lit: (MOONLIT if l(x) else MOONDARK) if disc(x, y) else BLACK)

# ------------------------------------------------------- list arrows

def chevrons(w, h, dirs):
    """Small triangles up or down, one per entry of dirs, side by side."""
    def px(x, y):
        part = w // len(dirs)
        k = min(x // part, len(dirs) - 1)
        lx = x - k * part
        mid = (part - 1) / 2
        row = y if dirs[k] == "up" else h - 1 - y
        return BLACK if abs(lx - mid) <= row else GREY
    return px

for name, w, h, dirs in (("smallupup", 10, 4, ("up", "up")), ("smallupdown", 10, 4, ("up", "down")),
                         ("smalldownup", 10, 4, ("down", "up")), ("smalldowndown", 10, 4, ("down", "down")),
                         ("up", 9, 5, ("up",)), ("down", 9, 5, ("down",))):
    bmp24(name + ".bmp", w, h, chevrons(w, h, dirs))

# ----------------------------------------------------------- item marks
# Each mark a glyph of a few strokes; the tentative form drawn in grey.

GLYPHS = {
    "resched": ["  ####  ", " #    # ", "#  #   #", "#  ##  #", "#   #  #", "#      #", " #    # ", "  ####  "],
    "delegated": ["   #    ", "   ##   ", "######  ", "####### ", "######  ", "   ##   ", "   #    ", "        "],
    "alarm": ["   ##   ", "  ####  ", "  ####  ", " ###### ", " ###### ", "########", "   ##   ", "        "],
    "done": ["       #", "      ##", "#    ## ", "##  ##  ", " ####   ", "  ##    ", "        ", "        "],
    "cancelled": ["#      #", " #    # ", "  #  #  ", "   ##   ", "   ##   ", "  #  #  ", " #    # ", "#      #"],
    "linked": [" ##     ", "#  #    ", "#  ###  ", " ## ## #", "    ##  ", "   # #  ", "   #  # ", "    ##  "],
    "recurring": ["  ##### ", " #     #", "#    ###", "#     # ", "#       ", " #     #", "  ##### ", "        "],
}

def glyph_pixel(glyph, size, colour):
    rows = GLYPHS[glyph]
    scale = size / 8.0
    def px(x, y):
        gx, gy = int(x / scale), int(y / scale)
        return colour if rows[gy][gx] == "#" else WHITE
    return px

MARK_COLOURS = {"resched": (0, 0, 160), "delegated": (0, 128, 0), "alarm": (192, 0, 0), "done": (0, 128, 0),
                "cancelled": (160, 0, 0), "linked": (0, 0, 128), "recurring": (128, 0, 128)}
MARK_FILES = [("resched", "Resched", "SmallResched"), ("delegated", "Delegated", "SmallDeleg"),
              ("alarm", "Alarm", "SmallAlarm"), ("done", "Done", "SmallDone"),
              ("cancelled", "Cancelled", "SmallCancel"), ("linked", "Linked", "SmallLink")]

rc = ["// Item marks and appointment type icons, written by make_images.py."]
for glyph, big, small in MARK_FILES:
    for name, size in ((big, 16), (small, 8)):
        base = name.lower()
        bmp24(base + ".bmp", size, size, glyph_pixel(glyph, size, MARK_COLOURS[glyph]))
        bmp24(base + "tent.bmp", size, size, glyph_pixel(glyph, size, DARK))
        rc.append("%sBitmap BITMAP \"timemgr/res/%s.bmp\"" % (name, base))
        rc.append("%sTentBitmap BITMAP \"timemgr/res/%stent.bmp\"" % (name, base))
for name, size in (("Recurring", 16), ("SmallRecurring", 8)):
    bmp24(name.lower() + ".bmp", size, size, glyph_pixel("recurring", size, MARK_COLOURS["recurring"]))
    rc.append("%sBitmap BITMAP \"timemgr/res/%s.bmp\"" % (name, name.lower()))

# ------------------------------------------------------------------ rose

def rose_inside(x, y):
    petals = (x - 9) ** 2 / 42.0 + (y - 6) ** 2 / 30.0 <= 1
    stem = 8 <= x <= 9 and 11 <= y <= 21
    leaf = (x - 12) ** 2 / 9.0 + (y - 15) ** 2 / 3.0 <= 1
    return petals or stem or leaf

def rose_colour(x, y):
    if not rose_inside(x, y):
        return BLACK
    if (x - 9) ** 2 / 42.0 + (y - 6) ** 2 / 30.0 <= 1:
        swirl = ((x - 9) ** 2 + (y - 6) ** 2) % 7 < 2
        return (128, 0, 32) if swirl else (220, 20, 60)
    return (0, 128, 0)

bmp24("rose.bmp", 18, 22, rose_colour)
bmp1("rosemask.bmp", 18, 22, lambda x, y: not rose_inside(x, y))

# ---------------------------------------------------- appointment types
# Each type icon a coloured tile with the initials of its subject; the
# tentative form the same tile hatched with white.

FONT = {
    "A": ["010", "101", "111", "101", "101"], "B": ["110", "101", "110", "101", "110"],
    "C": ["011", "100", "100", "100", "011"], "D": ["110", "101", "101", "101", "110"],
    "E": ["111", "100", "110", "100", "111"], "F": ["111", "100", "110", "100", "100"],
    "G": ["011", "100", "101", "101", "011"], "H": ["101", "101", "111", "101", "101"],
    "I": ["111", "010", "010", "010", "111"], "K": ["101", "110", "100", "110", "101"],
    "L": ["100", "100", "100", "100", "111"], "M": ["101", "111", "111", "101", "101"],
    "N": ["110", "101", "101", "101", "101"], "O": ["010", "101", "101", "101", "010"],
    "P": ["110", "101", "110", "100", "100"], "R": ["110", "101", "110", "101", "101"],
    "S": ["011", "100", "010", "001", "110"], "T": ["111", "010", "010", "010", "010"],
    "V": ["101", "101", "101", "101", "010"], "W": ["101", "101", "111", "111", "101"],
    "Y": ["101", "101", "010", "010", "010"], "$": ["011", "110", "010", "011", "110"],
    "+": ["000", "010", "111", "010", "000"], "*": ["101", "010", "111", "010", "101"],
    "2": ["110", "001", "010", "100", "111"], "!": ["010", "010", "010", "000", "010"],
}

TYPES = [
    ("Tel", "TE", (0, 96, 192)), ("Tel2", "T2", (0, 128, 160)), ("Meet", "ME", (0, 128, 0)),
    ("Meet2", "M2", (0, 96, 64)), ("Dollar", "$", (0, 128, 64)), ("Air", "AI", (64, 96, 192)),
    ("Car", "CA", (128, 64, 0)), ("Boat", "BO", (0, 64, 128)), ("Brief", "BR", (96, 64, 32)),
    ("Brief2", "B2", (128, 96, 48)), ("Letter", "LE", (160, 128, 0)), ("Letter2", "L2", (128, 128, 0)),
    ("Meal", "MA", (192, 96, 0)), ("Flash", "!", (192, 160, 0)), ("Party", "PA", (192, 0, 128)),
    ("Face", "FA", (160, 96, 0)), ("Face2", "F2", (128, 80, 0)), ("Money", "MO", (0, 112, 48)),
    ("Doctor", "DR", (0, 128, 128)), ("Redcross", "+", (208, 0, 0)), ("Cross", "+", (64, 64, 64)),
    ("StarDavid", "*", (0, 64, 160)), ("Cres", "C", (0, 128, 64)), ("Heart", "HE", (208, 0, 64)),
    ("Golf", "GO", (0, 144, 0)), ("Cards", "CD", (160, 0, 0)), ("Remind", "RE", (160, 0, 160)),
    ("Graph", "GR", (0, 96, 160)), ("Document", "DO", (96, 96, 96)), ("Tree", "TR", (0, 112, 0)),
    ("Opto", "OP", (64, 0, 128)), ("Eyes", "EY", (0, 80, 160)), ("Black", "BL", (0, 0, 0)),
    ("News", "NE", (80, 80, 80)), ("TV", "TV", (32, 32, 96)),
]

def type_pixel(letters, colour, tentative):
    glyphs = [FONT[c] for c in letters]
    width = len(glyphs) * 4 - 1
    left = (16 - width) // 2
    def px(x, y):
        if x in (0, 15) or y in (0, 15):
            return BLACK
        gx, gy = x - left, y - 5
        if 0 <= gy < 5 and 0 <= gx < width and gx % 4 != 3:
            if glyphs[gx // 4][gy][gx % 4] == "1":
                return WHITE
        if tentative and (x + y) % 4 == 0:
            return WHITE
        return colour
    return px

for name, letters, colour in TYPES:
    bmp24(name.lower() + "type.bmp", 16, 16, type_pixel(letters, colour, False))
    bmp24(name.lower() + "tenttype.bmp", 16, 16, type_pixel(letters, colour, True))
    rc.append("%sBitmap BITMAP \"timemgr/res/%stype.bmp\"" % (name, name.lower()))
    rc.append("%sTentBitmap BITMAP \"timemgr/res/%stenttype.bmp\"" % (name, name.lower()))

open("bitmaps.rc", "w").write("\n".join(rc) + "\n")
