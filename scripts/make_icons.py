#!/usr/bin/env python3
"""Draws the icons of both programs, 32-bit with an alpha channel and a
matching mask:

  scan/win32/scan.ico          scan's own icon: a barcode label crossed by
                               the red line of a scanner (16, 32, 48 px)
  wedgelog/win32/wedgelog.ico  wedgelog's own icon: a handheld data
                               collector with its screen and keys (16, 32, 48 px)
  wedgelog/win32/cancel.ico    the red diagonal cross on wedgelog's button
                               "Annuleer / Gereed" (16, 32 px)

The .ico files are in the tree; run this again (from the top folder) only
when a picture should change."""
import math
import os
import struct
import sys


# -- the cancel cross ----------------------------------------------------------

def cross_pixels(size):
    """Rows bottom-up of BGRA bytes: two red diagonal bars with soft edges."""
    half_width = max(1.1, size * 0.09)
    margin = size * 0.18
    rows = []
    for y in range(size - 1, -1, -1):  # ICO bitmaps are stored bottom-up
        row = bytearray()
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            inside = margin <= px <= size - margin and margin <= py <= size - margin
            d1 = abs(px - py) / math.sqrt(2)
            d2 = abs(px + py - size) / math.sqrt(2)
            d = min(d1, d2)
            alpha = 0.0
            if inside or d < half_width:
                alpha = max(0.0, min(1.0, half_width + 0.5 - d))
                # Round the bar ends at the margin.
                for cx, cy in ((margin, margin), (size - margin, margin), (margin, size - margin),
                               (size - margin, size - margin)):
                    if not inside:
                        alpha = max(0.0, min(alpha, half_width + 0.5 - math.hypot(px - cx, py - cy)))
            shade = 1.0 - 0.25 * (d / half_width if half_width else 0)
            red = int(215 * max(0.6, shade))
            row += bytes((20, 20, red, int(round(alpha * 255))))
        rows.append(bytes(row))
    return rows


# -- the program icons: pixel pictures on a 16-unit grid -------------------------
#
# A picture is a list of rectangles (x0, y0, x1, y1, (r, g, b, a)) in units of
# a 16 by 16 grid, painted in order. At 32 and 48 pixels a unit is 2 or 3
# pixels, so edges stay sharp at every size and the 16-pixel icon is the same
# picture, not a blurred copy.

WHITE = (255, 255, 255, 255)
BLACK = (24, 24, 24, 255)
GREY = (120, 120, 120, 255)
RED = (230, 30, 30, 255)
BODY = (52, 64, 84, 255)
EDGE = (28, 34, 46, 255)
SCREEN = (170, 220, 150, 255)
SCREEN_TEXT = (40, 80, 40, 255)
KEY = (220, 226, 232, 255)
ENTER = (60, 160, 80, 255)


def scan_picture():
    label = [(0, 3, 16, 13, GREY), (1, 4, 15, 12, WHITE)]
    bars = [(x, 5, x + width, 11, BLACK) for x, width in ((2, 1), (4, 2), (7, 1), (9, 2), (12, 1), (14, 1))]
    laser = [(0, 7.5, 16, 8.5, RED)]
    return label + bars + laser


def wedgelog_picture():
    body = [(3, 0, 13, 16, EDGE), (4, 1, 12, 15, BODY)]
    screen = [(5, 2, 11, 7, SCREEN), (6, 3, 10, 4, SCREEN_TEXT), (6, 5, 9, 6, SCREEN_TEXT)]
    keys = []
    for row in range(3):
        for col in range(3):
            x, y = 5 + 2 * col, 8 + 2 * row
            keys.append((x, y, x + 1, y + 1, ENTER if (row, col) == (2, 2) else KEY))
    return body + screen + keys


def picture_pixels(picture, size):
    """Rows bottom-up of BGRA bytes of a picture at size pixels."""
    scale = size / 16.0

    def px(unit):
        return int(math.floor(unit * scale + 0.5))

    canvas = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for x0, y0, x1, y1, color in picture:
        for y in range(px(y0), px(y1)):
            for x in range(px(x0), px(x1)):
                canvas[y][x] = color
    # The outer corner units of the first rectangle are cut, for a rounded
    # look.
    x0, y0, x1, y1, _ = picture[0]
    for cx, cy in ((x0, y0), (x1 - 1, y0), (x0, y1 - 1), (x1 - 1, y1 - 1)):
        for y in range(px(cy), px(cy + 1)):
            for x in range(px(cx), px(cx + 1)):
                canvas[y][x] = (0, 0, 0, 0)
    return [b"".join(bytes((b, g, r, a)) for r, g, b, a in row) for row in reversed(canvas)]


# -- the .ico file -----------------------------------------------------------------

def image_entry(size, rows):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(rows)
    mask_row_bytes = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in rows:
        bits = bytearray(mask_row_bytes)
        for x in range(size):
            if row[x * 4 + 3] == 0:  # transparent where nothing is drawn
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + xor + bytes(mask)


def write_icon(path, sizes, pixels):
    images = [image_entry(s, pixels(s)) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)
    print("wrote", path)


def main(top):
    write_icon(os.path.join(top, "wedgelog/win32/cancel.ico"), (16, 32), cross_pixels)
    write_icon(os.path.join(top, "scan/win32/scan.ico"), (16, 32, 48),
               lambda s: picture_pixels(scan_picture(), s))
    write_icon(os.path.join(top, "wedgelog/win32/wedgelog.ico"), (16, 32, 48),
               lambda s: picture_pixels(wedgelog_picture(), s))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
