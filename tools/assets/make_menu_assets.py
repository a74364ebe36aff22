#!/usr/bin/python3
"""Draws the host application's menu buttons into assets/ (run with Debian's /usr/bin/python3; the
output is committed).

button.png          a 120 x 40 rounded button, sandy orange, with the word "Dive"
button-pressed.png  the same, darker, for while it is pressed
button-off.png      the same in grey, for while it is disabled
and beside each its "-hd" twin at twice the size (240 x 80) for high-resolution screens.
"""
import os

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def button(path, fill, text_fill, scale=1):
    w, h = 120 * scale, 40 * scale
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, 0, w - 1, h - 1), radius=12 * scale, fill=fill, outline=(255, 255, 255, 255),
                           width=2 * scale)
    font = ImageFont.truetype(FONT, 22 * scale)
    draw.text((w / 2, h / 2), "Dive", font=font, fill=text_fill, anchor="mm")
    image.save(path)


assets = os.path.join(ROOT, "assets")
for scale, suffix in ((1, ""), (2, "-hd")):
    button(os.path.join(assets, "button%s.png" % suffix), (240, 160, 60, 255), (40, 20, 0, 255), scale)
    button(os.path.join(assets, "button-pressed%s.png" % suffix), (170, 100, 30, 255), (255, 240, 220, 255), scale)
    button(os.path.join(assets, "button-off%s.png" % suffix), (128, 128, 128, 255), (200, 200, 200, 255), scale)
