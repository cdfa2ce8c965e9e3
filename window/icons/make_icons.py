#!/usr/bin/env python3
"""Draws the application icon: a dark pixel-art face on a rounded square shaded
from pink to violet. Writes the PNG sizes and icon.ico next to this script.
Only the standard library, so the files can be made again anywhere:

    python3 window/icons/make_icons.py
"""
import os
import struct
import zlib

GRID = 16  # the face is drawn on a 16 x 16 grid of square cells
FACE = [
    "................",
    "................",
    "................",
    "................",
    "....##....##....",
    "....#o....#o....",
    "....##....##....",
    "....##....##....",
    "................",
    "..cc........cc..",
    "...#........#...",
    "....#......#....",
    ".....######.....",
    "................",
    "................",
    "................",
]
PINK = (255, 111, 181)
VIOLET = (112, 72, 232)
INK = (30, 18, 48)
SHINE = (255, 244, 250)
BLUSH = (255, 150, 200)
CORNER = 0.22  # corner radius as a share of the side
SAMPLES = 4  # supersampling per axis for the rounded edge


def coverage(x, y, size):
    """Share of pixel (x, y) inside the rounded square."""
    radius = CORNER * size
    inside = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            px = x + (sx + 0.5) / SAMPLES
            py = y + (sy + 0.5) / SAMPLES
            cx = min(max(px, radius), size - radius)
            cy = min(max(py, radius), size - radius)
            if (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius:
                inside += 1
    return inside / (SAMPLES * SAMPLES)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def render(size):
    """Rows of RGBA bytes."""
    cell = size / GRID
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            alpha = coverage(x, y, size)
            # Diagonal shade, pink at the top left to violet at the bottom right.
            colour = mix(PINK, VIOLET, (x + y + 1) / (2 * size))
            mark = FACE[int(y / cell)][int(x / cell)]
            if mark == "#":
                colour = INK
            elif mark == "o":
                colour = SHINE
            elif mark == "c":
                colour = mix(colour, BLUSH, 0.6)
            row += bytes(colour) + bytes([round(alpha * 255)])
        rows.append(bytes(row))
    return rows


def png(size):
    rows = render(size)
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico(images):
    """An ICO file holding PNG images: header, directory, then the images."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        side = 0 if size >= 256 else size  # 0 stands for 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    made = {size: png(size) for size in (32, 48, 128, 256)}
    for name, size in (("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(made[size])
    with open(os.path.join(folder, "icon.ico"), "wb") as f:
        f.write(ico([(size, made[size]) for size in (32, 48, 256)]))


if __name__ == "__main__":
    main()
