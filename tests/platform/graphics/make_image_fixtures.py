#!/usr/bin/python3
"""Makes the image fixtures of the graphics tests in a folder, and what PIL reads from each.

For every fixture NAME it writes NAME (the file), NAME.rgba (PIL's pixels converted to 8-bit RGBA,
rows top first) and one line in facts.txt: "NAME MODE WIDTH HEIGHT TRANSPARENCY", MODE being
PIL's mode of the opened file and TRANSPARENCY 1 when PIL reports a tRNS entry.
16-bit grey files also get NAME.raw16: PIL's 16-bit values, big-endian.
"""
import os
import struct
import subprocess
import sys
import zlib

from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def gradient(mode, w, h):
    im = Image.new("RGBA", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            px[x, y] = ((x * 37 + y * 11) % 256, (x * 5 + y * 61) % 256, (x * y * 3 + 17) % 256,
                        (x * 23 + y * 29 + 40) % 256)
    if mode == "RGBA":
        return im
    return im.convert(mode)


made = []


def write_grey4(path, w, h, value):
    """A 4-bit greyscale PNG written by hand (neither PIL nor ImageMagick writes this depth)."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b""
    for y in range(h):
        row = [value(x, y) for x in range(w)] + [0]
        raw += b"\0" + bytes((row[i] << 4) | row[i + 1] for i in range(0, w, 2))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 4, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# 7x5 so rows are odd-sized and top/bottom are easy to tell apart.
gradient("RGBA", 7, 5).save(f"{out}/rgba.png"); made.append("rgba.png")
gradient("RGB", 7, 5).save(f"{out}/rgb.png"); made.append("rgb.png")
gradient("L", 7, 5).save(f"{out}/grey.png"); made.append("grey.png")
gradient("LA", 7, 5).save(f"{out}/grey_alpha.png"); made.append("grey_alpha.png")

pal = gradient("RGB", 6, 4).quantize(colors=8)
pal.save(f"{out}/palette.png"); made.append("palette.png")
pal.save(f"{out}/palette_trns.png", transparency=2); made.append("palette_trns.png")

grey_t = gradient("L", 5, 3)
grey_t.save(f"{out}/grey_trns.png", transparency=int(grey_t.getpixel((1, 1)))); made.append("grey_trns.png")

# 16-bit grey: PIL writes I;16 as a 16-bit PNG.
g16 = Image.new("I;16", (4, 3))
for y in range(3):
    for x in range(4):
        g16.putpixel((x, y), (x * 16411 + y * 7919 + 3) % 65536)
g16.save(f"{out}/grey16.png"); made.append("grey16.png")

# 16-bit colour and interlaced files come from ImageMagick.
subprocess.run(["convert", f"{out}/rgba.png", "-depth", "16", f"PNG64:{out}/rgba16.png"], check=True)
made.append("rgba16.png")
subprocess.run(["convert", f"{out}/rgb.png", "-depth", "16", f"PNG48:{out}/rgb16.png"], check=True)
made.append("rgb16.png")
big = gradient("RGBA", 33, 19)
big.save(f"{out}/plain33.png")
subprocess.run(["convert", f"{out}/plain33.png", "-interlace", "PNG", f"PNG32:{out}/interlaced.png"], check=True)
made.append("interlaced.png")
# 1-bit and 4-bit grey.
gradient("L", 7, 5).convert("1").save(f"{out}/grey1.png")
made.append("grey1.png")
write_grey4(f"{out}/grey4.png", 7, 5, lambda x, y: (x * 3 + y * 5) % 16)
made.append("grey4.png")

gradient("RGB", 16, 8).save(f"{out}/photo.jpg", quality=95); made.append("photo.jpg")
gradient("L", 16, 8).save(f"{out}/grey.jpg", quality=95); made.append("grey.jpg")
gradient("RGB", 16, 8).save(f"{out}/progressive.jpg", quality=90, progressive=True); made.append("progressive.jpg")

# CMYK (Adobe, inverted) JPEG from ImageMagick: flat blocks of colours whose conversion to RGB
# every reader agrees on.
blocks = Image.new("RGB", (32, 16))
colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 255, 255), (255, 0, 255), (255, 255, 0), (128, 128, 128),
           (0, 0, 0)]
for i, c in enumerate(colours):
    blocks.paste(c, ((i % 4) * 8, (i // 4) * 8, (i % 4) * 8 + 8, (i // 4) * 8 + 8))
blocks.save(f"{out}/blocks.png")
subprocess.run(["convert", f"{out}/blocks.png", "-colorspace", "CMYK", "-quality", "100", f"{out}/cmyk.jpg"],
               check=True)
made.append("cmyk.jpg")

# A header that claims 16000 x 16000 RGBA over data for two rows only (not in facts.txt).
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
with open(f"{out}/huge_claim.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16000, 16000, 8, 6, 0, 0, 0)))
    f.write(chunk(b"IDAT", zlib.compress(b"\0" + b"\x80" * 64000 * 2)) + chunk(b"IEND", b""))

with open(f"{out}/facts.txt", "w") as facts:
    for name in made:
        im = Image.open(f"{out}/{name}")
        im.load()
        trns = 1 if "transparency" in im.info else 0
        facts.write(f"{name} {im.mode} {im.width} {im.height} {trns}\n")
        if im.mode in ("I;16", "I;16B", "I"):
            with open(f"{out}/{name}.raw16", "wb") as f:
                for y in range(im.height):
                    for x in range(im.width):
                        f.write(struct.pack(">H", im.getpixel((x, y))))
            rgba = im.point(lambda v: v / 256).convert("L").convert("RGBA")
        else:
            rgba = im.convert("RGBA")
        with open(f"{out}/{name}.rgba", "wb") as f:
            f.write(rgba.tobytes())
