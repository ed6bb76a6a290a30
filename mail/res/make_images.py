#!/usr/bin/env python3
"""Draws the mail program's icons, cursors, row pictures and the status
pictures of the mail pane.

Run once from this folder; the files it writes are kept in the repository.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pictures import bmp1, bmp24, icon  # noqa: E402

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (192, 192, 192)

# An envelope inside a 32 x 32 box: its flap a V from the top corners.
def envelope(x, y, x0, y0, w, h):
    if not (x0 <= x < x0 + w and y0 <= y < y0 + h):
        return None
    if x in (x0, x0 + w - 1) or y in (y0, y0 + h - 1):
        return "edge"
    dx = min(x - x0, x0 + w - 1 - x)
    if abs((y - y0) - dx * h // w) < 1 and y - y0 < h * 2 // 3:
        return "edge"
    return "paper"

def mail_icon(paper, tray):
    def px(x, y):
        e = envelope(x, y, 4, 6, 24, 15)
        if e == "edge":
            return BLACK
        if e == "paper":
            return paper
        if 2 <= x <= 29 and 23 <= y <= 28:
            return BLACK if y in (23, 28) or x in (2, 29) else tray
        return None
    return px

icon("zmail.ico", mail_icon((255, 255, 224), (0, 64, 128)))
icon("inbox.ico", mail_icon(WHITE, (0, 128, 0)))
icon("outbox.ico", mail_icon(WHITE, (160, 0, 0)))

# A mail item: the envelope alone, larger.
def item_icon(x, y):
    e = envelope(x, y, 2, 7, 28, 18)
    return BLACK if e == "edge" else WHITE if e == "paper" else None

# A phone message: a handset over a dial.
def phone_icon(x, y):
    if 4 <= x <= 27 and 5 <= y <= 9:
        return BLACK if y in (5, 9) or x in (4, 27) else (0, 0, 128)
    if (4 <= x <= 8 or 23 <= x <= 27) and 9 <= y <= 13:
        return BLACK if x in (4, 8, 23, 27) or y == 13 else (0, 0, 128)
    if 7 <= x <= 24 and 14 <= y <= 27:
        if x in (7, 24) or y in (14, 27):
            return BLACK
        return BLACK if (x - 10) % 5 == 0 and (y - 17) % 4 == 0 else GREY
    return None

icon("item.ico", item_icon)
icon("phone.ico", phone_icon)

# A folder: a yellow file folder with its tab; the private one carries a lock.
def folder_icon(locked):
    def px(x, y):
        if locked and 18 <= x <= 28 and 16 <= y <= 28:
            if 20 <= x <= 26 and 16 <= y <= 21:
                return BLACK if (x in (20, 26) or y == 16) else None
            if 18 <= x <= 28 and 21 <= y <= 28:
                return BLACK if x in (18, 28) or y in (21, 28) else (128, 128, 0)
        if 3 <= x <= 13 and 6 <= y <= 9:
            return BLACK if y == 6 or x in (3, 13) else (255, 224, 96)
        if 3 <= x <= 28 and 9 <= y <= 25:
            return BLACK if x in (3, 28) or y in (9, 25) else (255, 224, 96)
        return None
    return px

icon("folder.ico", folder_icon(False))
icon("lock.ico", folder_icon(True))

def drag_cursor(plus):
    def px(x, y):
        if y < 20 and x <= y // 2 + 1 and x < 12:
            edge = x == 0 or x == y // 2 + 1 or y == 19
            return BLACK if edge else WHITE
        e = envelope(x, y, 13, 18, 16, 10)
        if e:
            if plus and ((x == 21 and 20 <= y <= 26) or (y == 23 and 18 <= x <= 24)):
                return BLACK
            return BLACK if e == "edge" else WHITE
        return None
    return px

def help_cursor(x, y):
    if y < 20 and x <= y // 2 + 1 and x < 12:
        edge = x == 0 or x == y // 2 + 1 or y == 19
        return BLACK if edge else WHITE
    # A question mark to the right of the arrow.
    q = {(16, 4), (17, 3), (18, 3), (19, 3), (20, 4), (21, 5), (21, 6), (20, 7), (19, 8), (18, 9),
         (18, 10), (18, 11), (18, 14), (18, 15)}
    if (x, y) in q or (x - 1, y) in q:
        return BLACK
    return None

icon("copy.cur", drag_cursor(True), kind=2)
icon("move.cur", drag_cursor(False), kind=2)
icon("help.cur", help_cursor, kind=2)

# Row pictures, 20 x 14: an envelope in the colour of its state; the
# attached form carries a paper clip. Masks are black where the picture
# is drawn and white where the row shows through.
W, H = 20, 14
STATES = {
    "New": (255, 255, 0),      # yellow: not yet seen
    "Open": (255, 255, 255),   # white: opened
    "Sent": (128, 192, 255),   # blue: sent copy
    "Unsent": (255, 160, 96),  # orange: waiting to be sent
}

def clip(x, y):
    return (x in (15, 18) and 1 <= y <= 9) or (y == 1 and 15 <= x <= 18) or (x == 16 and 3 <= y <= 9)

def row_shape(x, y, attached):
    if attached and clip(x, y):
        return "clip"
    return envelope(x, y, 1, 3, 16 if attached else 18, 10)

for state, colour in STATES.items():
    for attached in (False, True):
        name = state + "Mail" + ("Attached" if attached else "")
        def px(x, y, colour=colour, attached=attached):
            s = row_shape(x, y, attached)
            if s == "edge":
                return BLACK
            if s == "clip":
                return (96, 96, 96)
            if s == "paper":
                return colour
            return WHITE
        bmp24(name.lower() + ".bmp", W, H, px)
        bmp1(name.lower() + "mask.bmp", W, H, lambda x, y, attached=attached: row_shape(x, y, attached) is None)

# The status pictures of the mail pane: an envelope flying across in three steps.
for frame in range(3):
    def px(x, y, frame=frame):
        e = envelope(x, y, 2 + frame * 4, 3, 12, 8)
        if e == "edge":
            return BLACK
        if e == "paper":
            return (255, 255, 0)
        return GREY
    bmp24("inbox%d.bmp" % (frame + 1), 26, 14, px)
