#!/usr/bin/env python3
"""Rewrites an 8-bit RGBA or RGB PNG (rsvg-convert writes RGB for opaque artwork) with another colour type: "grey-alpha"
(the red channel of grey artwork as the grey level) or "rgb" (alpha dropped; for opaque
artwork). Only the standard library, so the build needs nothing beyond Debian's python3."""

import struct
import sys
import zlib


def read_rgba(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        sys.exit(f"{path}: expected 8-bit RGB or RGBA without interlacing")
    channels = 4 if colour_type == 6 else 3
    raw, stride, rows, previous = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        previous = line
        if channels == 3:
            line = bytearray(v for x in range(width) for v in (*line[3 * x:3 * x + 3], 255))
        rows.append(line)
    return width, height, rows


def write_png(path, width, height, colour_type, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    source, target, kind = sys.argv[1:4]
    width, height, rows = read_rgba(source)
    if kind == "grey-alpha":
        converted = [bytearray(v for x in range(width) for v in (row[4 * x], row[4 * x + 3])) for row in rows]
        write_png(target, width, height, 4, converted)
    elif kind == "rgb":
        converted = [bytearray(v for x in range(width) for v in row[4 * x:4 * x + 3]) for row in rows]
        if any(row[4 * x + 3] != 255 for row in rows for x in range(width)):
            sys.exit(f"{source}: artwork for an RGB image must be opaque")
        write_png(target, width, height, 2, converted)
    else:
        sys.exit(f"unknown colour type {kind}")


if __name__ == "__main__":
    main()
