"""The pictures that the fixtures' replies name, served by the emulator itself.

The fixtures name their pictures on hosts that serve nothing ("https://img.example/NAME.png", and
"http://127.0.0.1/NAME.png" on a port where nothing listens); every reply the emulator sends names
them on its own origin instead ("<server>images/NAME.png"), and "images/NAME.png" answers a picture
drawn here: a 64 x 64 PNG in a colour of its own for each name (a lighter square inside a frame),
written with zlib and struct, so no picture file is kept or downloaded. The fixture files keep
their own URLs (tests that read a fixture directly see them as written).
"""

import hashlib
import re
import struct
import zlib

SIZE = 64
FIXTURE_HOSTS = ("https://img.example/", "http://127.0.0.1/")
NAME = re.compile(r"[A-Za-z0-9_.-]+\.png")


def on_own_origin(body, images_url):
    """The reply text with each fixture picture host replaced by the emulator's images folder."""
    for host in FIXTURE_HOSTS:
        body = body.replace(host, images_url)
    return body


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(name):
    """The picture of a name (RGB, 8 bits): the same name always gives the same bytes."""
    digest = hashlib.sha256(name.encode("utf-8")).digest()
    dark = bytes(64 + b // 2 for b in digest[:3])
    light = bytes(min(255, c + 80) for c in dark)
    rows = []
    for y in range(SIZE):
        row = bytearray(b"\0")  # filter: none
        for x in range(SIZE):
            inside = 12 <= x < SIZE - 12 and 12 <= y < SIZE - 12
            row += light if inside else dark
        rows.append(bytes(row))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + _chunk(b"IEND", b""))
