#!/usr/bin/python3
"""Writes what fonttools reads from the DejaVu fonts, for the font tests.

For each font FILE.ttf: FILE.facts with lines "key value" (unitsPerEm, ascent, descent, lineGap,
capHeight, xHeight, numGlyphs, italicAngle, bbox as four numbers), FILE.glyphs with lines
"codepoint glyphid advance xMin yMin xMax yMax" for a sample of code points (glyph 0 and no box when
the font lacks one), and FILE.TAG (the raw bytes) for the tables cmap, name, head, hhea, hmtx.
"""
import os
import sys

from fontTools.ttLib import TTFont

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
folder = "/usr/share/fonts/truetype/dejavu"
sample = [0x20, 0x21, 0x30, 0x41, 0x48, 0x57, 0x61, 0x66, 0x69, 0x6C, 0x78, 0x7A, 0x7E, 0xA0, 0xE9, 0xDF,
          0x152, 0x3A9, 0x416, 0x5D0, 0x2026, 0x20AC, 0x2122, 0xFB01, 0x1D400, 0x1F600, 0x10FFFD, 0xE000]

for name in ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"):
    font = TTFont(f"{folder}/{name}")
    stem = name[:-4]
    head, hhea, os2, post = font["head"], font["hhea"], font["OS/2"], font["post"]
    with open(f"{out}/{stem}.facts", "w") as f:
        f.write(f"unitsPerEm {head.unitsPerEm}\n")
        f.write(f"ascent {hhea.ascent}\n")
        f.write(f"descent {hhea.descent}\n")
        f.write(f"lineGap {hhea.lineGap}\n")
        f.write(f"capHeight {getattr(os2, 'sCapHeight', 0)}\n")
        f.write(f"xHeight {getattr(os2, 'sxHeight', 0)}\n")
        f.write(f"os2Version {os2.version}\n")
        f.write(f"numGlyphs {font['maxp'].numGlyphs}\n")
        f.write(f"italicAngle {post.italicAngle}\n")
        f.write(f"bbox {head.xMin} {head.yMin} {head.xMax} {head.yMax}\n")
    cmap = font.getBestCmap()
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    with open(f"{out}/{stem}.glyphs", "w") as f:
        for cp in sample:
            gname = cmap.get(cp, ".notdef")
            gid = font.getGlyphID(gname) if cp in cmap else 0
            adv = hmtx[gname][0]
            g = glyf[gname]
            if g.numberOfContours == 0:
                box = (0, 0, 0, 0)
            else:
                g.recalcBounds(glyf)
                box = (g.xMin, g.yMin, g.xMax, g.yMax)
            f.write(f"{cp} {gid} {adv} {box[0]} {box[1]} {box[2]} {box[3]}\n")
    for tag in ("cmap", "name", "head", "hhea", "hmtx"):
        with open(f"{out}/{stem}.{tag}", "wb") as f:
            f.write(font.reader[tag])
