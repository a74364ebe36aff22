#!/usr/bin/python3
"""Draws the host application's sprite pictures into assets/ (run with Debian's /usr/bin/python3).

fps_images.png      the frame-rate counter's character map: cells of 16 x 24 pixels for the
                    characters '.', '/', '0' ... '9' in one row (192 x 24); fps_images-hd.png is
                    the same at twice the size for high-resolution screens.
sprites.png/.plist  a small sprite sheet (format 2, one frame stored turned) with the four frames
                    of a swimming fish, "fish-0.png" ... "fish-3.png", and a star, "star.png";
                    sprites-hd.png/.plist is the same sheet at twice the size (frames in its pixels).
The pictures are drawn from shapes only (seven-segment digits), so the output is the same on
every machine; it is committed.
"""
import math
import os
import plistlib

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")

# Segments a..g of a digit, as boxes in a 16 x 24 cell.
SEGMENTS = {
    "a": (4, 2, 12, 4), "b": (11, 3, 13, 11), "c": (11, 13, 13, 21), "d": (4, 20, 12, 22),
    "e": (3, 13, 5, 21), "f": (3, 3, 5, 11), "g": (4, 11, 12, 13),
}
DIGITS = {
    "0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg",
    "5": "acdfg", "6": "acdefg", "7": "abc", "8": "abcdefg", "9": "abcdfg",
}
CHARS = "./0123456789"


def fps_images(scale):
    w, h = 16 * scale, 24 * scale
    image = Image.new("RGBA", (w * len(CHARS), h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    white = (255, 255, 255, 255)
    for i, ch in enumerate(CHARS):
        x0 = i * w

        def box(x1, y1, x2, y2):
            draw.rectangle([x0 + x1 * scale, y1 * scale, x0 + (x2 + 1) * scale - 1, (y2 + 1) * scale - 1],
                           fill=white)

        if ch == ".":
            box(6, 19, 9, 22)
        elif ch == "/":
            for step in range(10):
                box(11 - step, 2 + 2 * step, 12 - step, 3 + 2 * step)
        else:
            for segment in DIGITS[ch]:
                box(*SEGMENTS[segment])
    suffix = "" if scale == 1 else "-hd"
    image.save(os.path.join(ASSETS, "fps_images%s.png" % suffix))


def fish(draw, x, y, phase, s=1):
    # A 48 x 32 fish facing right whose tail swings with the phase (s times as large).
    body = (255, 140, 0, 255)
    draw.ellipse([x + 12 * s, y + 6 * s, x + 44 * s, y + 26 * s], fill=body)
    swing = int(round(4 * math.sin(phase * math.pi / 2)))
    draw.polygon([(x + 14 * s, y + 16 * s), (x + 1 * s, y + (5 + swing) * s), (x + 1 * s, y + (27 + swing) * s)],
                 fill=body)
    draw.ellipse([x + 34 * s, y + 11 * s, x + 39 * s, y + 16 * s], fill=(20, 20, 20, 255))


def star(image, x, y, s=1):
    # A 32 x 32 star, drawn upright and stored turned by 90 degrees clockwise in the sheet.
    tile = Image.new("RGBA", (32 * s, 32 * s), (0, 0, 0, 0))
    draw = ImageDraw.Draw(tile)
    points = []
    for k in range(10):
        r = 15 if k % 2 == 0 else 6
        a = -math.pi / 2 + k * math.pi / 5
        points.append(((16 + r * math.cos(a)) * s, (16 + r * math.sin(a)) * s))
    draw.polygon(points, fill=(255, 230, 40, 255))
    image.paste(tile.rotate(-90), (x, y))


def sheet(s=1):
    suffix = "" if s == 1 else "-hd"
    image = Image.new("RGBA", (128 * s, 128 * s), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    frames = {}
    for i in range(4):
        x, y = (i % 2) * 48 * s, (i // 2) * 32 * s
        fish(draw, x, y, i, s)
        frames["fish-%d.png" % i] = {"frame": "{{%d,%d},{%d,%d}}" % (x, y, 48 * s, 32 * s), "offset": "{0,0}",
                                     "sourceSize": "{%d,%d}" % (48 * s, 32 * s), "rotated": False}
    star(image, 96 * s, 0, s)
    frames["star.png"] = {"frame": "{{%d,0},{%d,%d}}" % (96 * s, 32 * s, 32 * s), "offset": "{0,0}",
                          "sourceSize": "{%d,%d}" % (32 * s, 32 * s), "rotated": True}
    image.save(os.path.join(ASSETS, "sprites%s.png" % suffix))
    with open(os.path.join(ASSETS, "sprites%s.plist" % suffix), "wb") as f:
        plistlib.dump({"frames": frames, "metadata": {"format": 2, "textureFileName": "sprites%s.png" % suffix}},
                      f, sort_keys=False)


def main():
    fps_images(1)
    fps_images(2)
    sheet(1)
    sheet(2)


if __name__ == "__main__":
    main()
