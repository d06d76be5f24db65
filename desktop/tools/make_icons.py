#!/usr/bin/env python3
"""Draws the Corvanta application icon and writes every icon file of desktop/icons/.

The picture: a light grey rounded-square tile with a soft vertical gradient, filling the image,
with the round Corvanta emblem centred on it (a blue disc carrying a white open ring and a
white dot). Every pixel is opaque. Shapes are distance fields, so each size is drawn for itself
with anti-aliased edges rather than scaled down from a large image.

usage: make_icons.py [ICONS_DIR]      (default: the icons folder beside this tool's folder)
"""
import math
import os
import struct
import sys

import png_rgba

# The images of icon.ico, which becomes the program file's icon group, in directory order (the
# 32x32 image, the window icon's picture, comes first).
WINDOWS_GROUP_SIZES = (32, 16, 24, 48, 64, 256)
# Apple icon types holding PNG images, with their pixel sizes.
ICNS_TYPES = ((b"icp4", 16), (b"icp5", 32), (b"ic11", 32), (b"icp6", 64), (b"ic12", 64),
              (b"ic07", 128), (b"ic13", 256), (b"ic08", 256), (b"ic14", 512), (b"ic09", 512))

WHITE = (255.0, 255.0, 255.0)
TILE_TOP = (246.0, 247.0, 249.0)
TILE_BOTTOM = (214.0, 218.0, 224.0)
TILE_EDGE = (190.0, 195.0, 203.0)
EMBLEM_LIGHT = (58.0, 140.0, 214.0)
EMBLEM_DARK = (22.0, 74.0, 138.0)
SHADOW = (40.0, 48.0, 60.0)


def _mix(under, over, amount):
    return tuple(u + (o - u) * amount for u, o in zip(under, over))


def _coverage(distance, pixel):
    """Share of a pixel inside a shape, from the signed distance of its centre to the edge."""
    return min(1.0, max(0.0, 0.5 - distance / pixel))


def _rounded_square(x, y, half, radius):
    qx, qy = abs(x) - (half - radius), abs(y) - (half - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def _pixel(x, y, pixel):
    """Colour at (x, y), in units where the image spans -1..1 and one pixel is `pixel` wide."""
    colour = WHITE
    tile = _rounded_square(x, y, 1.0, 0.36)
    colour = _mix(colour, TILE_EDGE, _coverage(tile, pixel))
    edge = max(0.02, pixel)
    colour = _mix(colour, _mix(TILE_TOP, TILE_BOTTOM, (y + 1.0) / 2.0), _coverage(tile + edge, pixel))

    radius = math.hypot(x, y)
    shadow = math.hypot(x, y - 0.05) - 0.6
    colour = _mix(colour, SHADOW, 0.28 * min(1.0, max(0.0, -shadow / 0.14 + 0.45)))

    emblem = radius - 0.6
    light = min(1.0, math.hypot(x + 0.3, y + 0.35) / 1.1)
    colour = _mix(colour, _mix(EMBLEM_LIGHT, EMBLEM_DARK, light), _coverage(emblem, pixel))

    ring = abs(radius - 0.33) - max(0.085, pixel * 0.6)
    angle = abs(math.atan2(y, x))
    gap = (angle - math.radians(42)) * radius  # negative inside the ring's opening, on the right
    colour = _mix(colour, WHITE, _coverage(ring, pixel) * (1.0 - _coverage(gap, pixel)))
    dot = radius - max(0.09, pixel * 0.75)
    return _mix(colour, WHITE, _coverage(dot, pixel))


def render(size: int) -> bytes:
    pixel = 2.0 / size
    out = bytearray()
    for row in range(size):
        y = -1.0 + (row + 0.5) * pixel
        for column in range(size):
            x = -1.0 + (column + 0.5) * pixel
            out += bytes(int(round(c)) for c in _pixel(x, y, pixel)) + b"\xff"
    return bytes(out)


def ico(images) -> bytes:
    """An .ico file of PNG images, each [(size, png_bytes)], in the order given; each entry says
    1 plane, 32 bits per pixel and colour count 0 (windres copies these into the icon group)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for size, png in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset + len(data))
        data += png
    return header + entries + data


def icns(pngs_by_size) -> bytes:
    body = b"".join(kind + struct.pack(">I", 8 + len(pngs_by_size[size])) + pngs_by_size[size]
                    for kind, size in ICNS_TYPES)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def main() -> None:
    here = os.path.dirname(os.path.abspath(__file__))
    icons = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "icons")
    sizes = sorted(set(WINDOWS_GROUP_SIZES) | {128} | {size for _, size in ICNS_TYPES})
    pngs = {size: png_rgba.encode(size, size, render(size)) for size in sizes}

    def write(name, data):
        with open(os.path.join(icons, name), "wb") as handle:
            handle.write(data)

    write("32x32.png", pngs[32])
    write("128x128.png", pngs[128])
    write("128x128@2x.png", pngs[256])
    write("icon.ico", ico([(size, pngs[size]) for size in WINDOWS_GROUP_SIZES]))
    write("icon.icns", icns(pngs))


if __name__ == "__main__":
    main()
