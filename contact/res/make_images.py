#!/usr/bin/env python3
"""Draws the contact program's icons, cursors and indicator bitmaps.

Run once from this folder; the files it writes are kept in the repository.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pictures import bmp24, icon  # noqa: E402

def card_icon(back, stripe):
    def px(x, y):
        if x < 3 or x > 28 or y < 6 or y > 25:
            return None
        if x in (3, 28) or y in (6, 25):
            return (0, 0, 0)
        if y in (9, 10):
            return stripe
        if 12 <= y <= 22 and y % 3 == 0 and 6 <= x <= 24:
            return (64, 64, 64)
        return back
    return px

icon("zcard.ico", card_icon((255, 255, 224), (0, 32, 96)))
icon("card.ico", card_icon((255, 255, 255), (128, 0, 32)))
icon("workcard.ico", card_icon((192, 192, 192), (0, 128, 128)))

def arrow_cursor(plus):
    def px(x, y):
        # Arrow: a triangle from the hot spot.
        if y < 20 and x <= y // 2 + 1 and x < 12:
            edge = x == 0 or x == y // 2 + 1 or y == 19
            return (0, 0, 0) if edge else (255, 255, 255)
        # Small field box beside the arrow, with a plus for copying.
        if 14 <= x <= 28 and 18 <= y <= 28:
            if x in (14, 28) or y in (18, 28):
                return (0, 0, 0)
            if plus and ((x == 21 and 20 <= y <= 26) or (y == 23 and 17 <= x <= 25)):
                return (0, 0, 0)
            return (255, 255, 255)
        return None
    return px

icon("fcopy.cur", arrow_cursor(True), kind=2)
icon("fmove.cur", arrow_cursor(False), kind=2)

GREY = (192, 192, 192)
# Indicator pictures, 16 x 16: state 0 off, 1 on, 2 pressed, 3 disabled.
def indicator(shape, colour):
    def make(state):
        fill = {0: GREY, 1: colour, 2: tuple(c // 2 for c in colour), 3: (160, 160, 160)}[state]
        ink = (128, 128, 128) if state == 3 else (0, 0, 0)
        def px(x, y):
            inside = shape(x, y)
            if inside == 2:
                return ink
            if inside == 1:
                return fill
            return GREY
        return px
    return make

def tag(x, y):
    if 3 <= x <= 12 and 4 <= y <= 11:
        return 2 if x in (3, 12) or y in (4, 11) else 1
    return 0
def link(x, y):
    if (x - 5) ** 2 + (y - 8) ** 2 in range(8, 17) or (x - 10) ** 2 + (y - 8) ** 2 in range(8, 17):
        return 2
    return 0
def list_(x, y):
    if 2 <= x <= 13 and y in (3, 6, 9, 12):
        return 2
    return 0
def arrow_right(x, y):
    if 4 <= x <= 11 and abs(y - 8) <= (x - 4) // 2 + 0:
        return 1 if x < 11 else 2
    return 0
def arrow_left(x, y):
    return arrow_right(15 - x, y)
def field(x, y):
    if 2 <= x <= 13 and 5 <= y <= 10:
        return 2 if x in (2, 13) or y in (5, 10) else 1
    return 0
def date(x, y):
    if 3 <= x <= 12 and 3 <= y <= 12:
        if y in (3, 4):
            return 2
        return 2 if x in (3, 12) or y == 12 or (y in (7, 10) and x % 3 == 0) else 1
    return 0

sets = {
    "ITAG": indicator(tag, (255, 0, 0)),
    "IUTAG": indicator(tag, (0, 0, 255)),
    "ITLINK": indicator(link, (0, 128, 0)),
    "ISLIST": indicator(list_, (0, 0, 128)),
    "INREC": indicator(arrow_right, (0, 0, 128)),
    "IPREC": indicator(arrow_left, (0, 0, 128)),
    "IFIELDBMP": indicator(field, (255, 255, 180)),
    "IDATEBMP": indicator(date, (255, 255, 255)),
}
for name, make in sets.items():
    for state in range(4):
        bmp24(f"{name.lower()}{state}.bmp", 16, 16, make(state))
bmp24("sltag.bmp", 16, 16, indicator(tag, (255, 0, 0))(1))
bmp24("slutag.bmp", 16, 16, indicator(tag, (0, 0, 255))(1))

# Status panel: the slot bar's scroll buttons, 16 x 16, normal and pressed
# (pressed: the face darker and the arrow one pixel down and right), and the
# 24 x 20 pictures at the left of the value sections.
LIGHT = (255, 255, 255)
SHADE = (128, 128, 128)
def scroll_button(leftwards, pressed):
    def px(x, y):
        if pressed:
            if x == 0 or y == 0:
                return SHADE
            if x == 15 or y == 15:
                return LIGHT
        else:
            if x == 15 or y == 15:
                return (0, 0, 0)
            if x == 14 or y == 14:
                return SHADE
            if x == 0 or y == 0:
                return LIGHT
        d = 1 if pressed else 0
        ax, ay = (x - d, y - d)
        lx = ax if leftwards else 15 - ax
        # A triangle 4 wide and 7 high centred on the face.
        if 6 <= lx <= 9 and abs(ay - 7) <= lx - 6:
            return (0, 0, 0)
        return (160, 160, 160) if pressed else GREY
    return px

bmp24("prevyear.bmp", 16, 16, scroll_button(True, False))
bmp24("selprevyear.bmp", 16, 16, scroll_button(True, True))
bmp24("nextyear.bmp", 16, 16, scroll_button(False, False))
bmp24("selnextyear.bmp", 16, 16, scroll_button(False, True))

def record_number(x, y):
    # Two stacked index cards.
    for ox, oy in ((7, 3), (3, 7)):
        if ox <= x <= ox + 13 and oy <= y <= oy + 9:
            if x in (ox, ox + 13) or y in (oy, oy + 9):
                return (0, 0, 0)
            if ox == 3 and y in (oy + 3, oy + 6) and ox + 2 <= x <= ox + 10:
                return (0, 0, 128)
            return (255, 255, 224) if ox == 3 else LIGHT
    return GREY

def next_alarm(x, y):
    # A small bell with its clapper.
    cx = 12
    if y == 17 and abs(x - cx) <= 1:
        return (0, 0, 0)
    if 3 <= y <= 15:
        half = 2 + (y - 3) * 5 // 12
        if abs(x - cx) == half or (y == 15 and abs(x - cx) <= half) or (y == 3 and abs(x - cx) <= 2):
            return (0, 0, 0)
        if abs(x - cx) < half:
            return (255, 200, 0)
    if y == 2 and x == cx:
        return (0, 0, 0)
    return GREY

def tasks_today(x, y):
    # A sheet with three ticked lines.
    if 5 <= x <= 18 and 2 <= y <= 17:
        if x in (5, 18) or y in (2, 17):
            return (0, 0, 0)
        for row in (5, 9, 13):
            if (x, y) in ((7, row), (8, row + 1), (9, row), (10, row - 1)):
                return (0, 128, 0)
            if y == row and 12 <= x <= 16:
                return SHADE
        return LIGHT
    return GREY

def unread_mail(x, y):
    # A closed envelope with its flap.
    if 3 <= x <= 20 and 5 <= y <= 15:
        if x in (3, 20) or y in (5, 15):
            return (0, 0, 0)
        flap = 10 - abs(2 * x - 23) * 5 // 17
        if y == flap:
            return (0, 0, 0)
        return (255, 255, 224)
    return GREY

for name, picture in (("recordno", record_number), ("nextalarm", next_alarm), ("taskstoday", tasks_today),
                      ("unreadmail", unread_mail)):
    bmp24(name + ".bmp", 24, 20, picture)
