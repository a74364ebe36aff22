#!/usr/bin/python3
"""Draws the particle image and the small tile map of the host application into assets/ (run with
Debian's /usr/bin/python3; the output is committed).

fire.png        a 32 x 32 soft white dot, opaque at the centre, transparent at the rim
"""
import math
import os

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
assets = os.path.join(ROOT, "assets")

size = 32
dot = Image.new("RGBA", (size, size), (0, 0, 0, 0))
for y in range(size):
    for x in range(size):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
        a = max(0.0, 1.0 - d) ** 1.5
        dot.putpixel((x, y), (255, 255, 255, int(round(a * 255))))
dot.save(os.path.join(assets, "fire.png"))
