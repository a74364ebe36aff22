#!/usr/bin/python3
"""Makes the bitmap fonts (BMFont text format) of the host application and of the engine tests
(run with Debian's /usr/bin/python3; the output is committed).

assets/menu-font.fnt/.png       printable ASCII in DejaVu Sans Bold, 24 pixels, white glyphs on
                                transparent, with a few kerning pairs from the font's own tables
assets/menu-font-hd.fnt/.png    the same at 48 pixels, for high-resolution screens
tests/engine/fixtures/bmfont/   the same font written in other layouts (CRLF line ends, extra
                                blanks, keys the reader does not use, a glyph id of 2048 or more),
                                and beside each NAME.fnt a NAME.expected with what a reader that
                                takes every value by its key name finds in it:
                                    common <lineHeight>
                                    page <file>
                                    char <id> <x> <y> <width> <height> <xoffset> <yoffset> <xadvance>
                                    kerning <first> <second> <amount>
                                The values come from this script's own reading of the written file,
                                independent of the engine's reader.
"""
import os
import re

from PIL import Image, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SIZE = 24
CHARS = [chr(c) for c in range(32, 127)]
KERN_PAIRS = ["AV", "VA", "To", "Te", "Yo", "LT", "AT", "Av", "P."]


def render(size=SIZE, width=256):
    font = ImageFont.truetype(FONT, size)
    ascent, descent = font.getmetrics()
    line_height = ascent + descent
    glyphs = []
    x, y, row_h = 1, 1, 0
    image = Image.new("RGBA", (width, width), (0, 0, 0, 0))
    for ch in CHARS:
        left, top, right, bottom = font.getbbox(ch)
        w, h = max(right - left, 0), max(bottom - top, 0)
        if x + w + 1 > width:
            x, y, row_h = 1, y + row_h + 1, 0
        if w and h:
            mask = Image.new("L", (w, h), 0)
            from PIL import ImageDraw
            ImageDraw.Draw(mask).text((-left, -top), ch, font=font, fill=255)
            white = Image.new("RGBA", (w, h), (255, 255, 255, 255))
            image.paste(white, (x, y), mask)
        advance = round(font.getlength(ch))
        glyphs.append((ord(ch), x, y, w, h, left, top, advance))
        x += w + 1
        row_h = max(row_h, h)
    used = y + row_h + 1
    pot = 1
    while pot < used:
        pot *= 2
    image = image.crop((0, 0, width, pot))
    return image, line_height, ascent, glyphs, kerning(font)


def kerning(font):
    # The font's pair adjustments as PIL applies them: the advance of the pair less the two advances.
    pairs = []
    for pair in KERN_PAIRS:
        a, b = pair
        amount = round(font.getlength(pair) - font.getlength(a) - font.getlength(b))
        if amount:
            pairs.append((ord(a), ord(b), amount))
    return pairs


def fnt_text(name, line_height, base, width, height, glyphs, pairs, style, size=SIZE):
    nl = "\r\n" if style == "crlf" else "\n"
    sep = "   " if style == "spaced" else " "
    lines = [
        f'info face="DejaVu Sans Bold" size={size} bold=1 italic=0 charset="" unicode=1 stretchH=100 '
        f"smooth=1 aa=1 padding=0,0,0,0 spacing=1,1",
        f"common lineHeight={line_height} base={base} scaleW={width} scaleH={height} pages=1 packed=0",
        f'page id=0 file="{name}.png"',
        f"chars count={len(glyphs)}",
    ]
    for (cid, x, y, w, h, xo, yo, xa) in glyphs:
        lines.append(sep.join([f"char id={cid:<4}", f"x={x:<5}", f"y={y:<5}", f"width={w:<5}", f"height={h:<5}",
                               f"xoffset={xo:<5}", f"yoffset={yo:<5}", f"xadvance={xa:<5}", "page=0", "chnl=15"]))
    lines.append(f"kernings count={len(pairs)}")
    for (a, b, amount) in pairs:
        lines.append(f"kerning first={a:<3} second={b:<3} amount={amount}")
    return nl.join(lines) + nl


def read_by_key(text):
    """Reads a BMFont text file by key names, the way general BMFont readers do."""
    found = {"common": None, "page": None, "chars": {}, "kernings": {}}
    for line in text.splitlines():
        parts = line.strip().split(None, 1)
        if not parts:
            continue
        tag, rest = parts[0], parts[1] if len(parts) > 1 else ""
        fields = dict(re.findall(r'(\w+)=("[^"]*"|\S+)', rest))
        if tag == "common":
            found["common"] = int(fields["lineHeight"])
        elif tag == "page":
            found["page"] = fields["file"].strip('"')
        elif tag == "char":
            cid = int(fields["id"])
            found["chars"][cid] = tuple(int(fields[k]) for k in
                                        ("x", "y", "width", "height", "xoffset", "yoffset", "xadvance"))
        elif tag == "kerning":
            found["kernings"][(int(fields["first"]), int(fields["second"]))] = int(fields["amount"])
    return found


def expected_text(found):
    out = [f"common {found['common']}", f"page {found['page']}"]
    for cid in sorted(found["chars"]):
        out.append("char " + " ".join(str(v) for v in (cid, *found["chars"][cid])))
    for (a, b) in sorted(found["kernings"]):
        out.append(f"kerning {a} {b} {found['kernings'][(a, b)]}")
    return "\n".join(out) + "\n"


def write(path, text, binary=False):
    with open(path, "wb") as f:
        f.write(text if binary else text.encode("utf-8"))


def main():
    image, line_height, base, glyphs, pairs = render()
    w, h = image.size
    assets = os.path.join(ROOT, "assets")
    image.save(os.path.join(assets, "menu-font.png"))
    write(os.path.join(assets, "menu-font.fnt"), fnt_text("menu-font", line_height, base, w, h, glyphs, pairs, "plain"))
    hd, hd_line_height, hd_base, hd_glyphs, hd_pairs = render(SIZE * 2, 512)
    hw, hh = hd.size
    hd.save(os.path.join(assets, "menu-font-hd.png"))
    write(os.path.join(assets, "menu-font-hd.fnt"),
          fnt_text("menu-font-hd", hd_line_height, hd_base, hw, hh, hd_glyphs, hd_pairs, "plain", SIZE * 2))

    fixtures = os.path.join(ROOT, "tests", "engine", "fixtures", "bmfont")
    os.makedirs(fixtures, exist_ok=True)
    image.save(os.path.join(fixtures, "font.png"))
    big = glyphs + [(3000, 0, 0, 4, 4, 0, 0, 4)]  # outside the engine's glyph table
    for style in ("plain", "crlf", "spaced"):
        name = f"font-{style}"
        text = fnt_text("font", line_height, base, w, h, big if style == "spaced" else glyphs, pairs, style)
        write(os.path.join(fixtures, name + ".fnt"), text)
        write(os.path.join(fixtures, name + ".expected"), expected_text(read_by_key(text)))


if __name__ == "__main__":
    main()
