#!/usr/bin/python3
"""Writes TMX maps into OUTDIR, in the format's own layout: a tileset image made by PIL (8 solid
32 x 32 tiles in 4 columns, tile n coloured COLOURS[n]), orthogonal maps with base64, zlib and gzip
layer data, a CSV layer, an isometric map, a map with an external .tsx in a subfolder (its image
next to it), a map with object groups and properties, and damaged maps."""
import base64
import gzip
import os
import struct
import sys
import zlib

from PIL import Image

out = sys.argv[1]
os.makedirs(os.path.join(out, "tiles"), exist_ok=True)

COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0),
           (255, 0, 255), (0, 255, 255), (255, 128, 0), (128, 0, 255)]


def sheet(path):
    im = Image.new("RGBA", (128, 64))
    for n, c in enumerate(COLOURS):
        x, y = (n % 4) * 32, (n // 4) * 32
        im.paste(c + (255,), (x, y, x + 32, y + 32))
    im.save(path)


sheet(os.path.join(out, "sheet.png"))
sheet(os.path.join(out, "tiles", "set.png"))

# A 3 x 2 map: gids row by row from the top.
GIDS = [1, 0, 3,
        8, 2, 5]


def data(gids, encoding):
    raw = struct.pack("<%dI" % len(gids), *gids)
    if encoding == "base64":
        return '<data encoding="base64">\n   %s\n  </data>' % base64.b64encode(raw).decode()
    if encoding == "zlib":
        return '<data encoding="base64" compression="zlib">%s</data>' % base64.b64encode(zlib.compress(raw)).decode()
    if encoding == "gzip":
        return '<data encoding="base64" compression="gzip">%s</data>' % base64.b64encode(gzip.compress(raw)).decode()
    if encoding == "csv":
        return '<data encoding="csv">%s</data>' % ",".join(map(str, gids))
    raise ValueError(encoding)


def tmx(name, body, orientation="orthogonal", w=3, h=2, tw=32, th=32, props=""):
    with open(os.path.join(out, name), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<map version="1.0" orientation="%s" width="%d" height="%d" tilewidth="%d" tileheight="%d">\n'
                '%s%s\n</map>\n' % (orientation, w, h, tw, th, props, body))


TILESET = ('<tileset firstgid="1" name="sheet" tilewidth="32" tileheight="32">\n'
           ' <image source="sheet.png" width="128" height="64"/>\n</tileset>\n')


def layer(name, gids, encoding, w=3, h=2, extra=""):
    return ' <layer name="%s" width="%d" height="%d"%s>\n  %s\n </layer>\n' % (name, w, h, extra, data(gids, encoding))


for enc in ("base64", "zlib", "gzip", "csv"):
    tmx("ortho-%s.tmx" % enc, TILESET + layer("ground", GIDS, enc))

tmx("iso.tmx", TILESET.replace('tilewidth="32" tileheight="32"', 'tilewidth="64" tileheight="32"') +
    layer("ground", [1] * 16, "zlib", 4, 4), orientation="isometric", w=4, h=4, tw=64, th=32)

# External tileset: the map's firstgid (5) is carried over, the image sits beside the .tsx.
with open(os.path.join(out, "tiles", "set.tsx"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<tileset name="external" tilewidth="32" tileheight="32" spacing="0" margin="0">\n'
            ' <image source="set.png" width="128" height="64"/>\n'
            ' <tile id="2"><properties><property name="kind" value="water"/></properties></tile>\n'
            '</tileset>\n')
tmx("external.tmx", '<tileset firstgid="5" source="tiles/set.tsx"/>\n' +
    layer("ground", [5, 6, 7, 8, 12, 0], "gzip"))

# Properties everywhere, an invisible second layer, two object groups.
tmx("objects.tmx", TILESET +
    layer("back", GIDS, "base64", extra=' opacity="0.5"') +
    ' <layer name="hidden" width="3" height="2" visible="0">%s</layer>\n' % data(GIDS, "zlib") +
    layer("front", [0, 2, 0, 0, 0, 4], "zlib") +
    ' <objectgroup name="spawns" x="1" y="0">\n'
    '  <properties><property name="team" value="red"/></properties>\n'
    '  <object name="start" type="player" x="10" y="20" width="32" height="16">\n'
    '   <properties><property name="lives" value="3"/></properties>\n'
    '  </object>\n'
    '  <property name="stray" value="ignored"/>\n'
    '  <object name="exit" x="64" y="0"/>\n'
    ' </objectgroup>\n'
    ' <objectgroup name="empty"/>\n',
    props=' <properties><property name="music" value="waves.ogg"/></properties>\n')

# Damaged maps.
tmx("short.tmx", TILESET + ' <layer name="l" width="3" height="2">%s</layer>\n'
    % ('<data encoding="base64">%s</data>' % base64.b64encode(struct.pack("<3I", 1, 2, 3)).decode()))
tmx("bad-base64.tmx", TILESET + ' <layer name="l" width="3" height="2"><data encoding="base64">!!!*</data></layer>\n')
tmx("bad-zlib.tmx", TILESET + ' <layer name="l" width="3" height="2"><data encoding="base64" compression="zlib">%s'
    '</data></layer>\n' % base64.b64encode(b"x\x9cnot really zlib data").decode())
tmx("huge.tmx", TILESET + ' <layer name="l" width="100000" height="100000"><data encoding="base64" '
    'compression="zlib">%s</data></layer>\n' % base64.b64encode(zlib.compress(b"\0" * 4096)).decode(),
    w=100000, h=100000)
tmx("absolute-image.tmx", TILESET.replace('source="sheet.png"', 'source="/etc/passwd"') + layer("l", GIDS, "zlib"))
tmx("escaping-image.tmx", TILESET.replace('source="sheet.png"', 'source="../sheet.png"') + layer("l", GIDS, "zlib"))
tmx("escaping-tileset.tmx", '<tileset firstgid="1" source="../tiles/set.tsx"/>\n' + layer("l", GIDS, "zlib"))
with open(os.path.join(out, "tiles", "loop.tsx"), "w") as f:
    f.write('<?xml version="1.0"?>\n<tileset firstgid="1" source="loop.tsx"/>\n')
tmx("nested-tileset.tmx", '<tileset firstgid="1" source="tiles/loop.tsx"/>\n' + layer("l", GIDS, "zlib"))
with open(os.path.join(out, "truncated.tmx"), "w") as f:
    f.write('<?xml version="1.0"?>\n<map version="1.0" orientation="orthogonal" width="3" height="2" '
            'tilewidth="32" tileheight="32">\n' + TILESET + ' <layer name="l" width="3" height="2">'
            '<data encoding="base64" compression="zlib">eJ')
# Maps that cannot be drawn as written: a tileset image that is not there, tiles of width zero, tile
# ids no tileset holds (past the sheet's 8 tiles, below the first id), and a layer in XML form whose
# <tile> elements are no tileset's tiles.
tmx("missing-image.tmx", TILESET.replace('source="sheet.png"', 'source="nowhere.png"') + layer("l", GIDS, "zlib"))
tmx("zero-tile-width.tmx", TILESET.replace('tilewidth="32"', 'tilewidth="0"') + layer("l", GIDS, "zlib"))
tmx("gid-past-the-sheet.tmx", TILESET + layer("l", [1, 0, 3, 9, 2, 5], "zlib"))
tmx("gid-below-the-first.tmx", TILESET.replace('firstgid="1"', 'firstgid="5"') + layer("l", [5, 0, 3, 8, 6, 7], "zlib"))
tmx("xml-data.tmx", TILESET + ' <layer name="l" width="3" height="2"><data>%s</data></layer>\n'
    % "".join('<tile gid="%d"/>' % g for g in GIDS))
# Elements out of place: a tile, image, property and object before any parent.
tmx("orphans.tmx", '<tile id="1"/><image source="x.png"/><object x="1" y="2"/>\n' + TILESET + layer("l", GIDS, "zlib"))

# Tile map atlas: a 64 x 64 sheet of 16 x 16 tiles, and TGA maps (row 0 of the map at the bottom).
Image.new("RGBA", (64, 64), (255, 255, 255, 255)).save(os.path.join(out, "atlas-sheet.png"))
grid = Image.new("RGB", (3, 2), (0, 0, 0))
grid.putpixel((0, 1), (6, 10, 20))  # cell (0, 0): bottom row
grid.putpixel((0, 0), (2, 0, 0))    # cell (0, 1)
grid.putpixel((2, 1), (1, 0, 0))    # cell (2, 0)
grid.save(os.path.join(out, "map24.tga"))
grid.convert("RGBA").save(os.path.join(out, "map32.tga"))
grid.convert("L").save(os.path.join(out, "map8.tga"))
