#!/usr/bin/env python3
"""Makes the application's icon for the desktop menus from one of the desktop's icon files.

    tools/app_icon.py ICON.ico OUTDIR NAME SIZE...

For each SIZE, OUTDIR/SIZExSIZE/apps/NAME.png: the icon scaled by the largest
whole factor that fits (each pixel a square block, so it stays crisp), centred,
transparent where the icon is transparent and around it, in the desktop's
16 colours. An icon larger than SIZE is refused rather than shrunk.
"""

import pathlib
import re
import struct
import sys
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from icons import PALETTE, TRANSPARENT  # noqa: E402  (the one palette of the tools)


def read_icon(path):
    """An icon file as rows of colour values: the last column and row index,
    then the values column by column."""
    numbers = [int(v) for v in re.split(r"[,\s]+", path.read_text("ascii").strip()) if v]
    width, height = numbers[0] + 1, numbers[1] + 1
    values = numbers[2:2 + width * height]
    if len(values) != width * height:
        raise ValueError(f"{path}: {len(values)} values for {width}x{height}")
    return [[values[x * height + y] for x in range(width)] for y in range(height)]


def png_rgba(rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body)))

    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(c for rgba in row for c in rgba) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def scaled(icon, size):
    height, width = len(icon), len(icon[0])
    factor = size // max(width, height)
    if factor < 1:
        raise ValueError(f"a {width}x{height} icon does not fit {size}x{size}")
    left, top = (size - width * factor) // 2, (size - height * factor) // 2
    clear = (0, 0, 0, 0)
    rows = [[clear] * size for _ in range(size)]
    for y in range(height * factor):
        for x in range(width * factor):
            value = icon[y // factor][x // factor]
            if value != TRANSPARENT:
                rows[top + y][left + x] = PALETTE[value] + (255,)
    return rows


def main(argv):
    if len(argv) < 5:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    icon = read_icon(pathlib.Path(argv[1]))
    for size in (int(s) for s in argv[4:]):
        target = pathlib.Path(argv[2]) / f"{size}x{size}" / "apps" / f"{argv[3]}.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(png_rgba(scaled(icon, size)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
