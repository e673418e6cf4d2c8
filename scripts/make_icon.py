#!/usr/bin/env python3
"""Draws brenix.exe's icon and writes it as a multi-size .ico: 16, 32 and 48
pixels as 32-bit bitmaps, 256 as PNG. The picture: a film frame on a dark
tile, split into three strips (audio, video, GOP table). The 16 and 32
pixel images are drawn on the pixel grid, every pixel opaque or clear and
the film's holes whole pixels, inside a 1-pixel outline light enough to
stand out on a dark taskbar and dark enough for a light one; the larger
ones are drawn smooth.

    make_icon.py OUTPUT.ico

The same script always writes the same bytes."""

import struct
import sys
import zlib

SIZES = [16, 32, 48, 256]
GRID_SIZES = [16, 32]
TILE = (32, 48, 64)
FRAME = (240, 240, 232)
STRIPS = [(255, 179, 0), (64, 196, 255), (118, 210, 80)]
OUTLINE = (132, 142, 156)

# The 16-pixel picture inside its outline, a character a pixel: . tile,
# F frame, o a hole in the film, a b c the three strips.
GRID = [
    "..............",
    "..............",
    ".FFFFFFFF.....",
    ".FoF..FoF.aaa.",
    ".FFF..FFF.aaa.",
    ".FoF..FoF.....",
    ".FFF..FFF.bbb.",
    ".FoF..FoF.bbb.",
    ".FFF..FFF.....",
    ".FoF..FoF.ccc.",
    ".FFF..FFF.ccc.",
    ".FFFFFFFF.....",
    "..............",
    "..............",
]
GRID_COLOURS = {".": TILE, "o": TILE, "F": FRAME, "a": STRIPS[0], "b": STRIPS[1], "c": STRIPS[2]}


def inside_rounded(x, y, left, top, right, bottom, radius):
    if not (left <= x < right and top <= y < bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def colour_at(u, v):
    """Returns the RGBA colour at (u, v), both from 0 to 1, or None."""
    if not inside_rounded(u, v, 0.02, 0.02, 0.98, 0.98, 0.18):
        return None
    # The film frame on the left, with its sprocket holes.
    if inside_rounded(u, v, 0.10, 0.16, 0.46, 0.84, 0.04):
        hole = (0.14 <= u < 0.20 or 0.36 <= u < 0.42) and any(
            start <= v < start + 0.06 for start in (0.22, 0.36, 0.50, 0.64))
        window = 0.22 <= u < 0.34 and 0.24 <= v < 0.76
        return TILE + (255,) if hole or window else FRAME + (255,)
    # Three strips, the streams it splits into.
    for index, colour in enumerate(STRIPS):
        top = 0.20 + index * 0.22
        if inside_rounded(u, v, 0.54, top, 0.90, top + 0.14, 0.05):
            return colour + (255,)
    return TILE + (255,)


def render_on_grid(size):
    """Returns rows of RGBA pixels, top row first, for 16 or 32 pixels: the
    outline ring with its corners cut, and inside it the 16-pixel picture,
    each of its pixels a square of size / 16."""
    scale = size // 16

    def clear(x, y):  # the corners, cut round
        return min(x, size - 1 - x) + min(y, size - 1 - y) < scale

    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            border = x in (0, size - 1) or y in (0, size - 1)
            beside_clear = any(0 <= x + dx < size and 0 <= y + dy < size and clear(x + dx, y + dy)
                               for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if clear(x, y):
                row.append((0, 0, 0, 0))
            elif border or beside_clear:
                row.append(OUTLINE + (255,))
            else:
                cell = GRID[min(max(y // scale - 1, 0), 13)][min(max(x // scale - 1, 0), 13)]
                row.append(GRID_COLOURS[cell] + (255,))
        rows.append(row)
    return rows


def render(size):
    """Returns rows of RGBA pixels, top row first: on the pixel grid for the
    small sizes, otherwise with 4x4 supersampling."""
    if size in GRID_SIZES:
        return render_on_grid(size)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            samples = [colour_at((x + (i + 0.5) / 4) / size, (y + (j + 0.5) / 4) / size)
                       for i in range(4) for j in range(4)]
            present = [s for s in samples if s]
            if not present:
                row.append((0, 0, 0, 0))
                continue
            channels = [sum(s[c] for s in present) // len(present) for c in range(3)]
            row.append(tuple(channels) + (255 * len(present) // len(samples),))
        rows.append(row)
    return rows


def bitmap(rows):
    """Returns an icon image as a bottom-up 32-bit bitmap with its AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_row = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = 0
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                bits |= 1 << (mask_row * 8 - 1 - x)
        mask += bits.to_bytes(mask_row, "big")
    return header + pixels + mask


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon():
    images = [png(render(size)) if size == 256 else bitmap(render(size)) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as f:
        f.write(icon())


if __name__ == "__main__":
    main()
