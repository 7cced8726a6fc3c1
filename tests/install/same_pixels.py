#!/usr/bin/env python3
"""Exits 0 when two PNG files hold the same pixels, 1 naming the first difference.

    same_pixels.py A.png B.png

Compares decoded pixels (palette entries looked up), never file bytes: two
encoders may compress the same picture differently. Reads 8-bit indexed, grey,
RGB and RGBA files without interlacing, which is what desk16 and its tools write.
"""

import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def decode(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at, idat, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace or colour not in CHANNELS:
                raise ValueError(f"{path}: not an 8-bit, non-interlaced PNG")
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    raw, step = zlib.decompress(idat), CHANNELS[colour]
    stride, rows, previous = width * step, [], bytearray(width * step)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([palette[v] if colour == 3 else tuple(line[x * step:(x + 1) * step])
                     for x, v in enumerate(line[::step])])
        previous = line
    return width, height, rows


def main(argv):
    if len(argv) != 3:
        print("usage: same_pixels.py A.png B.png", file=sys.stderr)
        return 2
    (wa, ha, a), (wb, hb, b) = decode(argv[1]), decode(argv[2])
    if (wa, ha) != (wb, hb):
        print(f"{argv[1]} is {wa}x{ha}, {argv[2]} is {wb}x{hb}", file=sys.stderr)
        return 1
    for y in range(ha):
        for x in range(wa):
            if a[y][x] != b[y][x]:
                print(f"first difference at ({x}, {y}): {a[y][x]} against {b[y][x]}", file=sys.stderr)
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
