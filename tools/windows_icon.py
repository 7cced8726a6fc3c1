#!/usr/bin/env python3
"""Makes the Windows program's icon file from one of the desktop's icon files.

    tools/windows_icon.py ICON.ico OUT.ico SIZE...

OUT.ico holds one picture for each SIZE, made as the menu icons are
(tools/app_icon.py: whole-factor scaling, transparent around the icon), each
stored as a PNG, which Windows reads in icon files since Vista.
"""

import pathlib
import struct
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from app_icon import png_rgba, read_icon, scaled  # noqa: E402


def icon_file(pictures):
    """An ICO file of (size, png bytes) pairs."""
    header = struct.pack("<HHH", 0, 1, len(pictures))
    offset = len(header) + 16 * len(pictures)
    directory, bodies = b"", b""
    for size, png in pictures:
        side = 0 if size >= 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
        bodies += png
        offset += len(png)
    return header + directory + bodies


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    icon = read_icon(pathlib.Path(argv[1]))
    pictures = [(size, png_rgba(scaled(icon, size))) for size in (int(s) for s in argv[3:])]
    pathlib.Path(argv[2]).write_bytes(icon_file(pictures))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
