#!/usr/bin/env python3
"""Draws the program's icon, a page of text cut into three strips: res/MainFrame.png (embedded
by the build) and the installed icons, packaging/icons/hicolor/NxN/apps/org.tarvex.Tarvex.png
at every size of SIZES and scalable/apps/org.tarvex.Tarvex.svg from the same polygons.

Plain Python (no imaging library): shapes are polygons filled with 4x4 samples per pixel, so
the edges come out smooth. Run this only to change the picture, and commit what it writes.
  scripts/draw_icon.py          write every file
  scripts/draw_icon.py --check  exit 1 (naming them) when files differ from what would be written
"""
import math
import pathlib
import struct
import sys
import zlib

DESIGN = 64  # the shapes are laid out on a 64 x 64 grid; res/MainFrame.png is drawn at that size
SAMPLES = 4
SIZES = (16, 24, 32, 48, 64, 128, 256)  # the hicolor theme's sizes that desktops look up
ICON_NAME = "org.tarvex.Tarvex"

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


def spans(poly, y, count):
    """The runs [a, b) of the count samples x = k + 0.5 of row y (in sample units) that lie
    inside poly, by the even-odd rule: the crossings of the row with the edges, paired up."""
    ends = []
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y):
            c = (xj - xi) * (y - yi) / (yj - yi) + xi
            # The first sample at or right of the crossing.
            k = min(max(math.ceil(c - 0.5), 0), count)
            while k > 0 and k - 1 + 0.5 >= c:
                k -= 1
            while k < count and k + 0.5 < c:
                k += 1
            ends.append(k)
        j = i
    ends.sort()
    return zip(ends[0::2], ends[1::2])


def render(size):
    """RGBA rows of the icon at size x size pixels: SAMPLES x SAMPLES samples per pixel, each
    taking the colour of the last shape that covers it; alpha is the covered share."""
    scale = size * SAMPLES / DESIGN
    drawn = [([(x * scale, y * scale) for x, y in poly], colour) for poly, colour in shapes()]
    count = size * SAMPLES
    rows = []
    for py in range(size):
        sums = [[0, 0, 0, 0] for _ in range(size)]
        for sy in range(SAMPLES):
            line = [None] * count
            y = py * SAMPLES + sy + 0.5
            for poly, colour in drawn:
                for a, b in spans(poly, y, count):
                    line[a:b] = [colour] * (b - a)
            for k, colour in enumerate(line):
                if colour:
                    s = sums[k // SAMPLES]
                    s[0] += colour[0]
                    s[1] += colour[1]
                    s[2] += colour[2]
                    s[3] += 1
        row = bytearray([0])  # PNG filter: none
        n = SAMPLES * SAMPLES
        for r, g, b, a in sums:
            if a:
                row += bytes([round(r / a), round(g / a), round(b / a), round(255 * a / n)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(render(size), 9))
            + chunk(b"IEND", b""))


def svg():
    """The same shapes, in the same order, as a scalable picture on the design grid."""
    def number(v):
        return ("%.3f" % v).rstrip("0").rstrip(".")

    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % (DESIGN, DESIGN, DESIGN, DESIGN)]
    for poly, colour in shapes():
        points = " ".join(number(x) + "," + number(y) for x, y in poly)
        lines.append('<polygon fill="#%02x%02x%02x" fill-rule="evenodd" points="%s"/>' % (colour + (points,)))
    lines.append("</svg>")
    return ("\n".join(lines) + "\n").encode()


def outputs():
    """Every file this script writes, with its bytes."""
    root = pathlib.Path(__file__).resolve().parent.parent
    hicolor = root / "packaging" / "icons" / "hicolor"
    files = {root / "res" / "MainFrame.png": png(DESIGN)}
    for size in SIZES:
        files[hicolor / ("%dx%d" % (size, size)) / "apps" / (ICON_NAME + ".png")] = png(size)
    files[hicolor / "scalable" / "apps" / (ICON_NAME + ".svg")] = svg()
    return root, files


def main():
    root, files = outputs()
    if "--check" in sys.argv[1:]:
        stale = [path for path, data in files.items() if not path.exists() or path.read_bytes() != data]
        for path in stale:
            print("out of date:", path.relative_to(root))
        return 1 if stale else 0
    for path, data in files.items():
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
