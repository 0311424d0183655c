#!/usr/bin/env python3
"""Writes the launcher's icon: the initials M6 in amber on the dark background.

The letters come from a small hand-made bitmap, scaled to each icon size, so the
icon needs no font and no image library.
"""
import struct
import sys

BACKGROUND = (12, 17, 29)
AMBER = (255, 197, 71)
FRAME = (70, 197, 218)

# 5 x 7 glyphs, one string a row.
GLYPHS = {
    "M": ["X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"],
    "6": [".XXX.", "X....", "X....", "XXXX.", "X...X", "X...X", ".XXX."],
}


def pixel(size, x, y):
    inset = max(1, size // 16)
    if x < inset or y < inset or x >= size - inset or y >= size - inset:
        return None  # transparent corner margin
    if x == inset or y == inset or x == size - inset - 1 or y == size - inset - 1:
        return FRAME
    cell = max(1, (size - 4 * inset) // 12)
    text_w = 11 * cell
    text_h = 7 * cell
    left = (size - text_w) // 2
    top = (size - text_h) // 2
    gx = (x - left) // cell if x >= left else -1
    gy = (y - top) // cell if y >= top else -1
    if 0 <= gy < 7:
        if 0 <= gx < 5 and GLYPHS["M"][gy][gx] == "X":
            return AMBER
        if 6 <= gx < 11 and GLYPHS["6"][gy][gx - 6] == "X":
            return AMBER
    return BACKGROUND


def image(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up
        row = b""
        for x in range(size):
            p = pixel(size, x, y)
            row += bytes((0, 0, 0, 0)) if p is None else bytes((p[2], p[1], p[0], 255))
        rows.append(row)
    xor = b"".join(rows)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # alpha decides; the mask is all opaque
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def main(path):
    sizes = [16, 32, 48, 64]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
