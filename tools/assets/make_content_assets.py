#!/usr/bin/python3
"""Draws the particle image and the small tile map of the host application into assets/ (run with
Debian's /usr/bin/python3; the output is committed).

fire.png        a 32 x 32 soft white dot, opaque at the centre, transparent at the rim
reef-tiles.png  eight 32 x 32 tiles of sand, rock, weed and water
reef.tmx        a 10 x 15 map of those tiles, zlib layers, one object group
and the "-hd" twin of each for high-resolution screens: fire-hd.png (64 x 64), reef-tiles-hd.png
(tiles of 64 x 64) and reef-hd.tmx (the same map in those tiles, its sizes and places in pixels).
"""
import base64
import math
import os
import random
import struct
import zlib

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
assets = os.path.join(ROOT, "assets")


def fire(scale):
    size = 32 * scale
    dot = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
            a = max(0.0, 1.0 - d) ** 1.5
            dot.putpixel((x, y), (255, 255, 255, int(round(a * 255))))
    return dot


# reef-tiles.png: 4 x 2 tiles of 32 x 32: sand, sand with a shell, rock, weed, deep water, coral,
# light water, a starfish. reef.tmx: a 10 x 15 orthogonal map of it with zlib layers (water and
# sand below, rocks and weed above) and an object group of spawn points.
def reef_tiles(scale):
    TILE = 32 * scale
    s = scale
    tiles = Image.new("RGBA", (4 * TILE, 2 * TILE), (0, 0, 0, 0))
    draw = ImageDraw.Draw(tiles)

    def box(n):
        x, y = (n % 4) * TILE, (n // 4) * TILE
        return x, y, x + TILE - 1, y + TILE - 1

    draw.rectangle(box(0), fill=(222, 196, 140, 255))
    draw.rectangle(box(1), fill=(222, 196, 140, 255))
    x0, y0, _, _ = box(1)
    draw.pieslice((x0 + 8 * s, y0 + 10 * s, x0 + 24 * s, y0 + 26 * s), 180, 360, fill=(250, 240, 230, 255))
    x0, y0, _, _ = box(2)
    draw.ellipse((x0 + 2 * s, y0 + 6 * s, x0 + 30 * s, y0 + 30 * s), fill=(110, 110, 120, 255))
    x0, y0, _, _ = box(3)
    for i in range(4):
        draw.line((x0 + (6 + i * 7) * s, y0 + 31 * s, x0 + (4 + i * 7) * s, y0 + 6 * s), fill=(40, 150, 60, 255),
                  width=3 * s)
    draw.rectangle(box(4), fill=(20, 70, 120, 255))
    x0, y0, _, _ = box(5)
    draw.rectangle(box(5), fill=(20, 70, 120, 255))
    draw.ellipse((x0 + 6 * s, y0 + 6 * s, x0 + 26 * s, y0 + 26 * s), fill=(240, 110, 120, 255))
    draw.rectangle(box(6), fill=(40, 110, 170, 255))
    x0, y0, _, _ = box(7)
    star = [(16, 3), (20, 13), (30, 14), (22, 20), (25, 30), (16, 24), (7, 30), (10, 20), (2, 14), (12, 13)]
    draw.polygon([(x0 + x * s, y0 + y * s) for x, y in star], fill=(250, 150, 40, 255))
    return tiles


W, H = 10, 15
rng = random.Random(15)
ground, above = [], []
for y in range(H):
    for x in range(W):
        if y < 9:
            ground.append(7 if rng.random() < 0.8 else 5)
            above.append(6 if rng.random() < 0.05 else 0)
        else:
            ground.append(1 if rng.random() < 0.85 else 2)
            r = rng.random()
            above.append(3 if r < 0.12 else 4 if r < 0.25 else 8 if r < 0.3 else 0)


def layer(name, gids):
    raw = zlib.compress(struct.pack("<%dI" % len(gids), *gids))
    return (' <layer name="%s" width="%d" height="%d">\n  <data encoding="base64" compression="zlib">%s</data>\n'
            ' </layer>\n' % (name, W, H, base64.b64encode(raw).decode()))


def reef_map(scale, tiles_name):
    t = 32 * scale
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<map version="1.0" orientation="orthogonal" width="%d" height="%d" tilewidth="%d" tileheight="%d">\n'
            ' <properties><property name="name" value="Reef"/></properties>\n'
            ' <tileset firstgid="1" name="reef" tilewidth="%d" tileheight="%d">\n'
            '  <image source="%s" width="%d" height="%d"/>\n'
            ' </tileset>\n%s%s'
            ' <objectgroup name="spawns">\n'
            '  <object name="diver" x="%d" y="%d" width="%d" height="%d"/>\n'
            ' </objectgroup>\n'
            '</map>\n' % (W, H, t, t, t, t, tiles_name, 4 * t, 2 * t, layer("ground", ground), layer("above", above),
                          144 * scale, 96 * scale, t, t))


for scale, suffix in ((1, ""), (2, "-hd")):
    fire(scale).save(os.path.join(assets, "fire%s.png" % suffix))
    reef_tiles(scale).save(os.path.join(assets, "reef-tiles%s.png" % suffix))
    with open(os.path.join(assets, "reef%s.tmx" % suffix), "w") as f:
        f.write(reef_map(scale, "reef-tiles%s.png" % suffix))
