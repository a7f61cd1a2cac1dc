#!/usr/bin/env python3
# Draws cancel.ico, the red diagonal cross on the button "Annuleer / Gereed":
# 16x16 and 32x32 images, 32-bit with an alpha channel and a matching mask.
# Run it again only when the picture should change; the .ico is in the tree.
import math
import struct
import sys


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


def image_entry(size):
    rows = cross_pixels(size)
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


def main(path):
    sizes = (16, 32)
    images = [image_entry(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "cancel.ico")
