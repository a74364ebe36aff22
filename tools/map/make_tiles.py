#!/usr/bin/python3
"""Writes a folder of map tiles for the map view: FOLDER/z/x/y.png for every tile of the zoom levels
0 to MAXZOOM (default 2), 256 x 256 pixels each.

A tile is one flat colour, land or water in a checkerboard ((x + y) even is land), with its "z/x/y"
printed in the top left corner, so that a person (or a test) sees which tile is drawn where. The
files are made with the standard library only (zlib PNG), so the output is the same everywhere.

    make_tiles.py FOLDER [MAXZOOM]
"""
import os
import struct
import sys
import zlib

SIZE = 256
LAND = (0xD2, 0xE6, 0xB4)
WATER = (0x8C, 0xB4, 0xDC)
INK = (0x20, 0x20, 0x20)
SCALE = 3  # pixels per font dot

# 3 x 5 dots per character.
FONT = {
    "0": ["111", "101", "101", "101", "111"],
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"],
    "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"],
    "7": ["111", "001", "001", "001", "001"],
    "8": ["111", "101", "111", "101", "111"],
    "9": ["111", "101", "111", "001", "111"],
    "/": ["001", "001", "010", "100", "100"],
}


def tile_colour(x, y):
    return LAND if (x + y) % 2 == 0 else WATER


def png(rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def tile(z, x, y):
    colour = tile_colour(x, y)
    rows = [list(colour) * SIZE for _ in range(SIZE)]
    left = 8
    for ch in "%d/%d/%d" % (z, x, y):
        for dy, line in enumerate(FONT[ch]):
            for dx, dot in enumerate(line):
                if dot != "1":
                    continue
                for py in range(8 + dy * SCALE, 8 + (dy + 1) * SCALE):
                    for px in range(left + dx * SCALE, left + (dx + 1) * SCALE):
                        rows[py][px * 3:px * 3 + 3] = INK
        left += 4 * SCALE
    return png(rows)


def main(argv):
    if len(argv) < 2 or len(argv) > 3:
        sys.stderr.write(__doc__)
        return 2
    folder = argv[1]
    max_zoom = int(argv[2]) if len(argv) == 3 else 2
    if not 0 <= max_zoom <= 6:
        sys.stderr.write("MAXZOOM must be 0 to 6\n")
        return 2
    for z in range(max_zoom + 1):
        n = 1 << z
        for x in range(n):
            os.makedirs(os.path.join(folder, str(z), str(x)), exist_ok=True)
            for y in range(n):
                with open(os.path.join(folder, str(z), str(x), "%d.png" % y), "wb") as out:
                    out.write(tile(z, x, y))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
