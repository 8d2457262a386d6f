#!/usr/bin/env python3
"""Draws res/MainFrame.png, the program's icon: a page of text cut into three strips.

Plain Python (no imaging library): shapes are polygons filled with 4x4 samples per pixel, so
the edges come out smooth. The build embeds the PNG; run this only to change the picture.
  scripts/draw_icon.py          write res/MainFrame.png
  scripts/draw_icon.py --check  exit 1 when the file differs from what would be written
"""
import pathlib
import struct
import sys
import zlib

SIZE = 64
SAMPLES = 4

PAPER = (255, 255, 255)
FOLD = (214, 222, 235)
EDGE = (43, 58, 85)
INK = (0, 0, 128)
CUT = (214, 64, 38)


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def inset(poly, d):
    """The polygon moved d inwards (for the axis-aligned and 45-degree shapes used here)."""
    xs = [p[0] for p in poly]
    ys = [p[1] for p in poly]
    cx = (min(xs) + max(xs)) / 2
    cy = (min(ys) + max(ys)) / 2
    out = []
    for x, y in poly:
        out.append((x + (d if x < cx else -d), y + (d if y < cy else -d)))
    return out


def strip(x0, y0, x1, y1, fold=0):
    """A strip of the page; with fold, the top right corner is folded down by that much."""
    if fold:
        return [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    return rect(x0, y0, x1, y1)


def shapes():
    page_left, page_right = 14, 50
    cuts = [(6, 23), (26, 39), (42, 58)]  # top and bottom of each strip before it moves
    offsets = [(-4, -1), (0, 0), (4, 1)]
    out = []
    for n, ((top, bottom), (dx, dy)) in enumerate(zip(cuts, offsets)):
        x0, x1 = page_left + dx, page_right + dx
        y0, y1 = top + dy, bottom + dy
        fold = 10 if n == 0 else 0
        outline = strip(x0, y0, x1, y1, fold)
        out.append((outline, EDGE))
        out.append((inset(outline, 2), PAPER))
        if fold:
            # The folded flap, with its own edge.
            out.append(([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], EDGE))
            out.append(([(x1 - fold + 2, y0 + 4.8), (x1 - fold + 2, y0 + fold - 2), (x1 - 4.8, y0 + fold - 2)], FOLD))
        # Lines of text on the strip.
        widths = [20, 14, 18, 12]
        first = y0 + (12 if fold else 5)
        for n_line, ly in enumerate(range(first, y1 - 4, 4)):
            out.append((rect(x0 + 6, ly, x0 + 6 + widths[n_line % len(widths)], ly + 2), INK))
    # The cuts: dashed lines across the gaps, beyond the page on both sides.
    for y in (23, 40):
        for x in range(4, 60, 6):
            out.append((rect(x, y, x + 4, y + 2), CUT))
    return out


def inside(poly, x, y):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def render():
    drawn = shapes()
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # PNG filter: none
        for px in range(SIZE):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = None
                    for poly, c in drawn:
                        if inside(poly, x, y):
                            colour = c
                    if colour:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        a += 1
            n = SAMPLES * SAMPLES
            if a:
                row += bytes([round(r / a), round(g / a), round(b / a), round(255 * a / n)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    target = pathlib.Path(__file__).resolve().parent.parent / "res" / "MainFrame.png"
    data = png(render())
    if "--check" in sys.argv[1:]:
        return 0 if target.exists() and target.read_bytes() == data else 1
    target.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
