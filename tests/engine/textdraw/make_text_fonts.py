#!/usr/bin/python3
"""Writes the small TrueType fonts the text-drawing tests use, and what fonttools reads from them.

Fonts (in OUTDIR):
  Box4.ttf     glyphs are filled boxes; cmap: one format 4 subtable (3,1); units per em 1000,
               ascent 800, descent -200; letters advance 500, space 250, hyphen 300, U+2026 1000,
               'W' 1000; names in Mac Roman (1,0) and UTF-16 (3,1) records.
  Box12.ttf    like Box4 with ascent 1000, descent -300 and letters advancing 600; cmap: (0,3)
               format 4 and (0,4) format 12, which maps U+1F600 too; names only in (0,3) records.
  NoCmap.ttf   Box4 without a cmap table.
  NoName.ttf   Box4 without a name table.
  BadCmap.ttf  Box4 whose format 4 subtable claims more segments than the table holds.
  BadName.ttf  Box4 whose name records point past the end of the table.
  Truncated.ttf the first 300 bytes of Box4.
  Edge.ttf     like Box4 with ascent 891 and descent -212.
facts.txt, one fact a line:
  cmap FONT CODEPOINT GLYPH       (fonttools' glyph id through the subtable the engine chooses)
  name FONT ID HEXUTF8            (first record of the id in an accepted platform/encoding)
  advance FONT CODEPOINT UNITS
  metrics FONT UNITSPEREM ASCENT DESCENT
  dejavu UNITSPEREM ASCENT DESCENT CAPHEIGHT XHEIGHT   (cap/x height: tops of 'H' and 'x')
The raw 'cmap' and 'name' tables of each good font are written as FONT.cmap / FONT.name.
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4, cmap_format_12

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

CHARS = [0x20, 0x2D, 0x28, 0x27] + list(range(0x41, 0x5B)) + list(range(0x61, 0x7B)) + \
        list(range(0x30, 0x3A)) + [0xE9, 0x2026, 0x4E00]


def box(width, height):
    pen = TTGlyphPen(None)
    if width > 0:
        pen.moveTo((50, 0))
        pen.lineTo((50, height))
        pen.lineTo((width - 50, height))
        pen.lineTo((width - 50, 0))
        pen.closePath()
    return pen.glyph()


def build(path, ascent, descent, letter, subtables, names, extra=()):
    chars = CHARS + list(extra)
    # Digits in reverse glyph order, so that the format 4 map needs its glyph-id array.
    digits = [c for c in chars if 0x30 <= c <= 0x39]
    order = [".notdef"] + ["u%04X" % c for c in chars if c not in digits] + ["u%04X" % c for c in reversed(digits)]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    advances = {}
    for c in chars:
        if c == 0x20:
            advances[c] = 250
        elif c == 0x2D:
            advances[c] = 300
        elif c in (0x2026, 0x57, 0x4E00, 0x1F600):
            advances[c] = 1000
        else:
            advances[c] = letter
    glyphs = {".notdef": box(500, 700)}
    metrics = {".notdef": (500, 50)}
    for c in chars:
        name = "u%04X" % c
        glyphs[name] = box(0 if c == 0x20 else advances[c], 700)
        metrics[name] = (advances[c], 50 if c != 0x20 else 0)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ascent, descent=descent)
    fb.setupCharacterMap({c: "u%04X" % c for c in chars})
    fb.setupNameTable({})
    fb.setupOS2(sTypoAscender=ascent, sTypoDescender=descent, usWinAscent=ascent, usWinDescent=-descent,
                sxHeight=500, sCapHeight=700, version=2)
    fb.setupPost()
    font = fb.font
    mapping = {c: "u%04X" % c for c in chars}
    tables = []
    for (pid, eid, fmt) in subtables:
        sub = cmap_format_4(4) if fmt == 4 else cmap_format_12(12)
        sub.platformID, sub.platEncID, sub.language = pid, eid, 0
        sub.cmap = {c: g for c, g in mapping.items() if fmt == 12 or c <= 0xFFFF}
        tables.append(sub)
    font["cmap"].tables = tables
    name = font["name"]
    name.names = []
    for (nid, text, pid, eid, lid) in names:
        name.setName(text, nid, pid, eid, lid)
    font.save(path)
    return advances


def chosen_subtable(font):
    chosen = None
    for t in font["cmap"].tables:
        if not (t.platformID == 0 or (t.platformID == 3 and t.platEncID == 1)):
            continue
        if chosen is not None and not (t.platformID == 0 and t.platEncID > chosen.platEncID):
            continue
        if t.format not in (4, 12):
            continue
        chosen = t
    return chosen


def accepted(n):
    return (n.platformID == 1 and n.platEncID == 0) or n.platformID == 0 or \
        (n.platformID == 3 and n.platEncID == 1)


facts = []
fonts = {
    "Box4": build(f"{out}/Box4.ttf", 800, -200, 500, [(3, 1, 4)],
                  [(1, "Box Caf\u00e9", 1, 0, 0), (4, "Box Four Full", 1, 0, 0), (6, "Box4-PS", 1, 0, 0),
                   (1, "Box Caf\u00e9 Unicode", 3, 1, 0x409), (4, "Box Four \u2026 Windows", 3, 1, 0x409)]),
    "Box12": build(f"{out}/Box12.ttf", 1000, -300, 600, [(0, 3, 4), (0, 4, 12)],
                   [(1, "Box Twelve", 0, 3, 0), (4, "Box Twelve \U0001F600", 0, 3, 0), (6, "Box12-PS", 0, 3, 0)],
                   extra=[0x1F600]),
}
for stem, advances in fonts.items():
    font = TTFont(f"{out}/{stem}.ttf")
    facts.append(f"metrics {stem} {font['head'].unitsPerEm} {font['hhea'].ascent} {font['hhea'].descent}")
    sub = chosen_subtable(font)
    for c in sorted(set(CHARS + [0x1F600, 0x10000, 0xFFFF, 0x7F, 0x1])):
        g = sub.cmap.get(c)
        facts.append(f"cmap {stem} {c} {font.getGlyphID(g) if g else 0}")
    for c, a in advances.items():
        facts.append(f"advance {stem} {c} {a}")
    for nid in (1, 2, 4, 6):
        rec = next((n for n in font["name"].names if n.nameID == nid and accepted(n)), None)
        if rec is not None:
            facts.append(f"name {stem} {nid} {rec.toUnicode().encode('utf-8').hex()}")
    for tag in ("cmap", "name"):
        with open(f"{out}/{stem}.{tag}", "wb") as f:
            f.write(font.reader[tag])

# The rounding example: ascent 891, descent -212 of 1000 units.
build(f"{out}/Edge.ttf", 891, -212, 500, [(3, 1, 4)], [(6, "Edge-PS", 3, 1, 0x409)])

# Variants that break one table.
base = TTFont(f"{out}/Box4.ttf")
del base["cmap"]
base.save(f"{out}/NoCmap.ttf")
base = TTFont(f"{out}/Box4.ttf")
del base["name"]
base.save(f"{out}/NoName.ttf")


def patch_table(src, dst, tag, patch):
    data = bytearray(open(src, "rb").read())
    font = TTFont(src)
    entry = font.reader.tables[tag.encode() if isinstance(next(iter(font.reader.tables)), bytes) else tag]
    start = entry.offset
    patch(data, start, entry.length)
    open(dst, "wb").write(bytes(data))


def many_segments(data, start, length):
    sub = start + int.from_bytes(data[start + 8:start + 12], "big")
    data[sub + 6:sub + 8] = (0xFFFE).to_bytes(2, "big")  # segCountX2 far past the table's end


def names_past_end(data, start, length):
    count = int.from_bytes(data[start + 2:start + 4], "big")
    for i in range(count):
        rec = start + 6 + 12 * i
        data[rec + 10:rec + 12] = (0xFFF0).to_bytes(2, "big")


patch_table(f"{out}/Box4.ttf", f"{out}/BadCmap.ttf", "cmap", many_segments)
patch_table(f"{out}/Box4.ttf", f"{out}/BadName.ttf", "name", names_past_end)
with open(f"{out}/Truncated.ttf", "wb") as f:
    f.write(open(f"{out}/Box4.ttf", "rb").read()[:300])

dejavu = TTFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
glyf = dejavu["glyf"]
best = dejavu.getBestCmap()
tops = []
for ch in "Hx":
    g = glyf[best[ord(ch)]]
    g.recalcBounds(glyf)
    tops.append(g.yMax)
facts.append(f"dejavu {dejavu['head'].unitsPerEm} {dejavu['hhea'].ascent} {dejavu['hhea'].descent} {tops[0]} {tops[1]}")

with open(f"{out}/facts.txt", "w") as f:
    f.write("\n".join(facts) + "\n")
