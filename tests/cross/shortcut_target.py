#!/usr/bin/env python3
"""Prints the target path of a Windows shortcut (.lnk file).

    shortcut_target.py FILE.lnk

Reads the link's LinkInfo (the local base path), as the shell does when the
shortcut is opened: the path is the one the Start menu entry starts.
"""

import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO = 0x1, 0x2


def target(data):
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise ValueError("not a shortcut: no link header")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if not flags & HAS_LINK_INFO:
        raise ValueError("the shortcut has no link info")
    header_size = struct.unpack_from("<I", data, at + 4)[0]
    base = struct.unpack_from("<I", data, at + 16)[0]
    if header_size >= 0x24:  # a Unicode local base path follows the header
        unicode_base = struct.unpack_from("<I", data, at + 28)[0]
        end = data.index(b"\0\0", at + unicode_base)
        end += (end - at - unicode_base) % 2
        return data[at + unicode_base:end].decode("utf-16-le")
    end = data.index(b"\0", at + base)
    return data[at + base:end].decode("mbcs" if sys.platform == "win32" else "cp1252")


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    print(target(open(argv[1], "rb").read()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
