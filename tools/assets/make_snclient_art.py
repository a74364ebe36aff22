#!/usr/bin/python3
"""Draws the social-network dialogs' pictures into assets/VZResources_Universal.bundle/SNClient.bundle/images/
(run with Debian's /usr/bin/python3).

The dialog's icon and close button, and the login button's pictures (login, its wide form, logout,
each with its pressed "_down" form). Drawn from shapes only, so the output is the same on every
machine; it is committed.
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "VZResources_Universal.bundle", "SNClient.bundle", "images")

BLUE = (59, 89, 153, 255)
LIGHT_BLUE = (109, 132, 180, 255)
WHITE = (255, 255, 255, 255)
GREY = (90, 90, 90, 255)


def darker(c, k=40):
    return tuple(max(0, v - k) for v in c[:3]) + (c[3],)


def save(name, size, fn):
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    fn(ImageDraw.Draw(img), img)
    img.save(os.path.join(OUT, name), optimize=True)


def icon(d, img):
    d.rounded_rectangle((0, 0, 15, 15), radius=2, fill=WHITE)
    d.rounded_rectangle((1, 1, 14, 14), radius=2, fill=BLUE)
    # A lower-case "f" from bars.
    d.rectangle((7, 4, 8, 14), fill=WHITE)
    d.rectangle((7, 3, 11, 4), fill=WHITE)
    d.rectangle((5, 7, 10, 8), fill=WHITE)


def close(d, img):
    d.ellipse((2, 2, 21, 21), fill=GREY)
    d.line((8, 8, 15, 15), fill=WHITE, width=2)
    d.line((8, 15, 15, 8), fill=WHITE, width=2)


def button(colour, pressed, mark):
    def fn(d, img):
        c = darker(colour) if pressed else colour
        w, h = img.size
        d.rounded_rectangle((0, 0, w - 1, h - 1), radius=4, fill=darker(c, 30))
        d.rounded_rectangle((1, 1, w - 2, h - 2), radius=3, fill=c)
        icon_box = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
        icon(ImageDraw.Draw(icon_box), icon_box)
        img.alpha_composite(icon_box, (7, (h - 16) // 2))
        # The label as a white bar (the text is the accessibility label's).
        d.rectangle((30, h // 2 - 2, w - 10, h // 2 + 1), fill=WHITE)
        if mark:
            d.rectangle((w - 18, 8, w - 10, h - 9), outline=WHITE)
    return fn


def main():
    os.makedirs(OUT, exist_ok=True)
    save("fbicon.png", (16, 16), icon)
    save("close.png", (24, 24), close)
    for pressed, suffix in ((False, ""), (True, "_down")):
        save("login%s.png" % suffix, (90, 31), button(LIGHT_BLUE, pressed, False))
        save("login2%s.png" % suffix, (176, 31), button(LIGHT_BLUE, pressed, False))
        save("logout%s.png" % suffix, (90, 31), button(BLUE, pressed, True))


if __name__ == "__main__":
    main()
