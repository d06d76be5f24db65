"""Reads and writes 8-bit RGBA, non-interlaced PNG images: the only kind our icons use.

Pixels are bytes, rows from the top-left, four bytes per pixel (red, green, blue, alpha).
"""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
_COLOUR_TYPE_RGBA = 6


def _chunk(kind: bytes, data: bytes) -> bytes:
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def _paeth(a: int, b: int, c: int) -> int:
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filtered(kind: int, row: bytes, prior: bytes) -> bytes:
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - 4] if i >= 4 else 0
        b = prior[i]
        c = prior[i - 4] if i >= 4 else 0
        predictor = (0, a, b, (a + b) // 2, _paeth(a, b, c))[kind]
        out[i] = (x - predictor) & 0xFF
    return bytes(out)


def encode(width: int, height: int, rgba: bytes) -> bytes:
    """A PNG of the pixels; each row takes the filter with the smallest sum of residues."""
    if len(rgba) != width * height * 4:
        raise ValueError("pixel count does not match %dx%d" % (width, height))
    stride = width * 4
    prior = bytes(stride)
    raw = bytearray()
    for y in range(height):
        row = rgba[y * stride:(y + 1) * stride]
        candidates = [_filtered(kind, row, prior) for kind in range(5)]
        kind = min(range(5), key=lambda k: sum(v if v < 128 else 256 - v for v in candidates[k]))
        raw.append(kind)
        raw += candidates[kind]
        prior = row
    header = struct.pack(">IIBBBBB", width, height, 8, _COLOUR_TYPE_RGBA, 0, 0, 0)
    return (SIGNATURE + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            _chunk(b"IEND", b""))


def decode(data: bytes) -> tuple[int, int, bytes]:
    """(width, height, pixels) of an 8-bit RGBA non-interlaced PNG; ValueError for anything else."""
    if not data.startswith(SIGNATURE):
        raise ValueError("not a PNG image")
    at, header, compressed = len(SIGNATURE), None, bytearray()
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("PNG chunk %r has a wrong checksum" % kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
        at += 12 + length
    if header is None:
        raise ValueError("PNG image without a header")
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type != _COLOUR_TYPE_RGBA or interlace != 0:
        raise ValueError("expected an 8-bit RGBA non-interlaced PNG image")
    raw = zlib.decompress(bytes(compressed))
    stride = width * 4
    if len(raw) != height * (stride + 1):
        raise ValueError("PNG image data has the wrong length")
    pixels, prior = bytearray(), bytes(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        if kind > 4:
            raise ValueError("unknown PNG filter %d" % kind)
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 4] if i >= 4 else 0
            b = prior[i]
            c = prior[i - 4] if i >= 4 else 0
            predictor = (0, a, b, (a + b) // 2, _paeth(a, b, c))[kind]
            row[i] = (row[i] + predictor) & 0xFF
        pixels += row
        prior = bytes(row)
    return width, height, bytes(pixels)
