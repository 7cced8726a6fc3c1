#!/usr/bin/env python3
"""Checks an installed application icon against the icon file it was made from.

    icon_check.py ICON.png SIZE SOURCE.ico

The PNG must be SIZE x SIZE RGBA; its opaque pixels must form the icon scaled
by one whole factor (every source pixel one uniform square block, the largest
that fits), centred to within a pixel, with every transparent pixel of the
icon and all around it fully transparent.
"""

import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from same_pixels import decode  # noqa: E402


def main(argv):
    png, size, ico = argv[1], int(argv[2]), pathlib.Path(argv[3])
    width, height, rows = decode(png)
    if (width, height) != (size, size) or len(rows[0][0]) != 4:
        return f"{png}: {width}x{height}, not a {size}x{size} RGBA picture"
    numbers = [int(v) for v in re.split(r"[,\s]+", ico.read_text().strip()) if v]
    w, h = numbers[0] + 1, numbers[1] + 1
    opaque = [(x, y) for y in range(size) for x in range(size) if rows[y][x][3] != 0]
    if any(rows[y][x][3] != 255 for x, y in opaque):
        return f"{png}: a pixel is neither opaque nor transparent"
    factor = size // max(w, h)
    left, top = (size - w * factor) // 2, (size - h * factor) // 2
    if abs(left - (size - w * factor - left)) > 1 or abs(top - (size - h * factor - top)) > 1:
        return f"{png}: not centred"
    for y in range(h * factor):
        for x in range(w * factor):
            value = numbers[2 + (x // factor) * h + y // factor]
            pixel = rows[top + y][left + x]
            block = rows[top + y - y % factor][left + x - x % factor]
            if (value == 99) != (pixel[3] == 0) or pixel != block:
                return f"{png}: ({left + x}, {top + y}) is not its icon pixel's block"
    inside = {(left + x, top + y) for x in range(w * factor) for y in range(h * factor)}
    if any(p not in inside for p in opaque):
        return f"{png}: opaque pixels outside the scaled icon"
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
