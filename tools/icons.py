#!/usr/bin/env python3
"""Builds the desktop's icon files (data/<name>.ico) from their pictures.

Each picture, data/pictures/<name>.txt, draws the icon one character per pixel
under a legend that gives each character its colour value:

    # Comment lines start with '#'.
    legend:
    .  99  transparent
    K   0  black
    picture:
    .KK.
    K..K

An icon file is what the desktop reads: the last column index and the last row
index, then the colour values column by column, each column from top to bottom.
It is written as "W,H" on the first line and one line per column, CR LF ends.
"""

import argparse
import pathlib
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "data"
PICTURES = DATA / "pictures"

TRANSPARENT = 99

# The tile must be exactly its size: the desktop stamps it 7 columns and 8 rows
# apart, each copy over the last column of the one to its left.
TILE, TILE_SIZE = "bg8", (8, 8)

# The largest size (columns, rows) of each taskbar icon. An icon starts 5 rows
# into its button face and must end on the face, and leaves one column clear
# before its label, which starts 11 columns to its right (10 for Control
# Panel). The run picture also stands at the left end of the Run dialog's
# title bar and the ctrlpanl picture at that of the Control Panel window; both
# sizes leave a column clear before the title's first letter.
MAX_SIZES = {
    "run": (9, 12),
    "Programs": (10, 12),
    "ctrlpanl": (9, 12),
    "shutdwn": (10, 12),
}

PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00),
    (0x00, 0xAA, 0xAA), (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA),
    (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA), (0x55, 0x55, 0x55),
    (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55),
    (0xFF, 0xFF, 0xFF),
]


class PictureError(Exception):
    pass


def parse_legend_line(text, legend, where):
    fields = text.split()
    if len(fields) < 2 or len(fields[0]) != 1 or fields[0] == "#":
        raise PictureError(f"{where}: a legend line is a character and a value")
    char, value = fields[0], fields[1]
    if not value.isdigit() or not (int(value) <= 15 or int(value) == TRANSPARENT):
        raise PictureError(f"{where}: '{value}' is not a colour 0..15 or {TRANSPARENT}")
    if char in legend:
        raise PictureError(f"{where}: '{char}' is in the legend twice")
    legend[char] = int(value)


def parse_picture(path):
    """Returns the picture as rows of colour values."""
    legend, rows, section = {}, [], None
    for number, line in enumerate(path.read_text().splitlines(), 1):
        where = f"{path.name}:{number}"
        text = line.strip()
        if not text or text.startswith("#"):
            continue
        if text in ("legend:", "picture:"):
            section = text
        elif section == "legend:":
            parse_legend_line(text, legend, where)
        elif section == "picture:":
            unknown = sorted(set(text) - set(legend))
            if unknown:
                raise PictureError(f"{where}: '{unknown[0]}' is not in the legend")
            if rows and len(text) != len(rows[0]):
                raise PictureError(
                    f"{where}: {len(text)} columns, the first row has {len(rows[0])}")
            rows.append([legend[c] for c in text])
        else:
            raise PictureError(f"{where}: expected 'legend:' or 'picture:'")
    if not rows:
        raise PictureError(f"{path.name}: no picture")
    return rows


def check_size(name, rows):
    size = (len(rows[0]), len(rows))
    if name == TILE and size != TILE_SIZE:
        raise PictureError(f"{name}: must be %dx%d, is %dx%d" % (TILE_SIZE + size))
    limit = MAX_SIZES.get(name)
    if limit and (size[0] > limit[0] or size[1] > limit[1]):
        raise PictureError(f"{name}: at most %dx%d, is %dx%d" % (limit + size))


def icon_text(rows):
    columns = zip(*rows)
    lines = [f"{len(rows[0]) - 1},{len(rows) - 1}"]
    lines += [",".join(str(v) for v in column) for column in columns]
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def load(name):
    path = PICTURES / f"{name}.txt"
    if not path.is_file():
        raise PictureError(f"no picture data/pictures/{name}.txt")
    rows = parse_picture(path)
    check_size(name, rows)
    return rows


def png_bytes(pixels):
    """Encodes rows of (r, g, b) as an 8-bit RGB PNG."""
    def chunk(kind, body):
        crc = zlib.crc32(kind + body)
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)

    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(c for rgb in row for c in rgb) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def composite(rows, backgrounds, margin=2):
    """Colour indices of the icon drawn on each background, side by side."""
    height, width = len(rows), len(rows[0])
    canvas = []
    for y in range(height + 2 * margin):
        line = []
        for background in backgrounds:
            for x in range(width + 2 * margin):
                inside = margin <= x < width + margin and margin <= y < height + margin
                v = rows[y - margin][x - margin] if inside else TRANSPARENT
                line.append(background if v == TRANSPARENT else v)
        canvas.append(line)
    return canvas


def tiled(rows, copies_across=12, copies_down=8):
    """A patch of the background: copies one column less than the tile apart,
    left to right, transparent pixels black."""
    height, width = len(rows), len(rows[0])
    step = width - 1
    canvas = [[0] * (step * (copies_across - 1) + width) for _ in range(height)]
    for copy in range(copies_across):
        for y, row in enumerate(rows):
            canvas[y][copy * step:copy * step + width] = [0 if v == TRANSPARENT else v for v in row]
    return canvas * copies_down


def write_preview(name, rows, directory, scale=8):
    canvas = tiled(rows) if name == TILE else composite(rows, (7, 1))
    pixels = [[PALETTE[v] for v in line for _ in range(scale)]
              for line in canvas for _ in range(scale)]
    directory.mkdir(parents=True, exist_ok=True)
    (directory / f"{name}.png").write_bytes(png_bytes(pixels))


def icon_problem(name, rows):
    """Why data/<name>.ico is not what its picture makes, or None."""
    target = DATA / f"{name}.ico"
    if not target.exists():
        return f"data/{name}.ico is missing"
    if target.read_bytes() != icon_text(rows):
        return f"data/{name}.ico differs from pictures/{name}.txt"
    return None


def parse_args(argv):
    parser = argparse.ArgumentParser(
        prog="tools/icons.py",
        description="Rewrite data/NAME.ico from data/pictures/NAME.txt.",
        epilog="NAME defaults to every picture in data/pictures/ and every icon "
               "the desktop draws (bg8, run, Programs, ctrlpanl, shutdwn).")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--check", action="store_true",
                      help="rewrite nothing; exit 1 naming each icon file that "
                           "differs from what its picture makes")
    mode.add_argument("--preview", type=pathlib.Path, metavar="DIR",
                      help="write DIR/NAME.png instead: the icon eight times its "
                           "size on the light grey button face and on the blue "
                           "title bar; for the tile, a patch of the background")
    parser.add_argument("names", nargs="*", metavar="NAME")
    return parser.parse_args(argv)


def main(argv):
    args = parse_args(argv)
    names = args.names or sorted({TILE, *MAX_SIZES} | {p.stem for p in PICTURES.glob("*.txt")})
    failed = False
    for name in names:
        try:
            rows = load(name)
        except PictureError as error:
            print(f"icons.py: {error}", file=sys.stderr)
            failed = True
            continue
        if args.preview:
            write_preview(name, rows, args.preview)
        elif args.check:
            problem = icon_problem(name, rows)
            if problem:
                print(problem)
                failed = True
        else:
            (DATA / f"{name}.ico").write_bytes(icon_text(rows))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
