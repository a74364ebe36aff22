#!/usr/bin/python3
"""Draws the kit's screen pictures into assets/VZResources_Universal.bundle/ (run with Debian's /usr/bin/python3).

Badges (three pieces each, red and green), the styled buttons' stretchable backgrounds (normal
and hit, with the large-screen "IPad" forms), background patterns, the rounded panel border, the
profile and banner pictures. Every picture also comes at twice the size as "name@2x.png". They are
drawn from shapes only, so the output is the same on every machine; it is committed.
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "VZResources_Universal.bundle")

RED = (200, 30, 30, 255)
GREEN = (40, 150, 60, 255)
GREY = (120, 124, 130, 255)
WHITE = (255, 255, 255, 255)
DARK = (30, 34, 40, 255)


def vertical_strip(top, bottom):
    """A top-to-bottom gradient over the whole picture, with a darker last line."""
    def draw(d, s, img):
        w, h = img.size
        for y in range(h):
            k = y / max(1, h - 1)
            d.line([(0, y), (w, y)], fill=tuple(round(a + (b - a) * k) for a, b in zip(top, bottom)))
        d.line([(0, h - s), (w, h - s)], fill=darker(bottom, 30), width=s)
    return draw


def save(name, draw_fn, size):
    """Draws at scale 1 and 2 through draw_fn(draw, scale, image)."""
    for scale, suffix in ((1, ""), (2, "@2x")):
        w, h = size
        img = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
        draw_fn(ImageDraw.Draw(img), scale, img)
        img.save(os.path.join(OUT, name + suffix + ".png"), optimize=True)


def lighter(c, k=60):
    return tuple(min(255, v + k) for v in c[:3]) + (c[3],)


def darker(c, k=50):
    return tuple(max(0, v - k) for v in c[:3]) + (c[3],)


def badge(colour, part):
    # A pill of height 29: the left and right caps are its round ends, the centre one column.
    def fn(d, s, img):
        h = 29 * s
        if part == "Center":
            d.rectangle((0, 2 * s, img.width - 1, h - 2 * s - 1), fill=WHITE)
            d.rectangle((0, 4 * s, img.width - 1, h - 4 * s - 1), fill=colour)
            return
        box = (2 * s, 2 * s, 2 * h - 2 * s, h - 2 * s) if part == "Left" else (-h + 2 * s, 2 * s, img.width - 2 * s - 1, h - 2 * s)
        d.ellipse(box, fill=WHITE)
        inner = (box[0] + 2 * s, box[1] + 2 * s, box[2] - 2 * s, box[3] - 2 * s)
        d.ellipse(inner, fill=colour)
    return fn


def button(colour, hit=False, radius=8):
    def fn(d, s, img):
        c = darker(colour, 40) if hit else colour
        d.rounded_rectangle((0, 0, img.width - 1, img.height - 1), radius=radius * s, fill=darker(c, 60))
        d.rounded_rectangle((s, s, img.width - 1 - s, img.height - 1 - s), radius=(radius - 1) * s, fill=c)
        # A lighter upper half, the classic gloss, kept faint enough for a white title to read over it.
        d.rounded_rectangle((2 * s, 2 * s, img.width - 1 - 2 * s, img.height // 2), radius=(radius - 2) * s,
                            fill=lighter(c, 15))
    return fn


def shadowed(colour):
    def fn(d, s, img):
        d.rounded_rectangle((3 * s, 5 * s, img.width - 1, img.height - 1), radius=12 * s, fill=(0, 0, 0, 90))
        d.rounded_rectangle((0, 0, img.width - 4 * s, img.height - 6 * s), radius=12 * s, fill=colour)
    return fn


def bevel(hit):
    def fn(d, s, img):
        top = (70, 74, 80, 255) if not hit else (40, 44, 50, 255)
        d.rectangle((0, 0, img.width - 1, img.height - 1), fill=top)
        d.line((0, 0, img.width - 1, 0), fill=(150, 150, 150, 255), width=s)
        d.line((0, img.height - s, img.width - 1, img.height - s), fill=(10, 10, 10, 255), width=s)
    return fn


def pattern(a, b, step):
    def fn(d, s, img):
        d.rectangle((0, 0, img.width, img.height), fill=a)
        for i in range(0, img.width, step * s):
            d.line((i, 0, i, img.height), fill=b, width=s)
        for j in range(0, img.height, step * s):
            d.line((0, j, img.width, j), fill=b, width=s)
    return fn


def rounded_border(d, s, img):
    d.rounded_rectangle((0, 0, img.width - 1, img.height - 1), radius=10 * s, outline=(255, 255, 255, 160), width=2 * s)


def portrait(colour):
    def fn(d, s, img):
        w, h = img.width, img.height
        d.rectangle((0, 0, w - 1, h - 1), fill=(200, 205, 212, 255))
        d.ellipse((w * 0.3, h * 0.15, w * 0.7, h * 0.55), fill=colour)
        d.ellipse((w * 0.15, h * 0.6, w * 0.85, h * 1.3), fill=colour)
    return fn


def photo_frame(d, s, img):
    d.rectangle((0, 0, img.width - 1, img.height - 1), outline=(250, 250, 245, 255), width=6 * s)
    d.rectangle((0, 0, img.width - 1, img.height - 1), outline=(90, 90, 90, 255), width=s)


def network_badge(d, s, img):
    d.rounded_rectangle((0, 0, img.width - 1, img.height - 1), radius=3 * s, fill=(59, 89, 152, 255))
    d.rectangle((img.width * 0.45, img.height * 0.2, img.width * 0.6, img.height - 1), fill=WHITE)
    d.rectangle((img.width * 0.3, img.height * 0.45, img.width * 0.75, img.height * 0.58), fill=WHITE)


def banner(offline):
    def fn(d, s, img):
        top = (60, 64, 72, 255) if not offline else (40, 40, 40, 255)
        d.rectangle((0, 0, img.width - 1, img.height - 1), fill=top)
        d.rectangle((0, 0, img.width - 1, img.height // 2), fill=lighter(top, 20))
        d.line((0, img.height - s, img.width, img.height - s), fill=(0, 0, 0, 255), width=s)
    return fn


def points_icon(d, s, img):
    d.ellipse((2 * s, 2 * s, img.width - 2 * s - 1, img.height - 2 * s - 1), outline=WHITE, width=2 * s)
    d.text((img.width * 0.35, img.height * 0.2), "D", fill=WHITE)


def separator(d, s, img):
    d.line((img.width // 2, 0, img.width // 2, img.height), fill=(20, 20, 20, 255), width=s)
    d.line((img.width // 2 + s, 0, img.width // 2 + s, img.height), fill=(110, 110, 110, 255), width=s)


def player_frame(d, s, img):
    d.rounded_rectangle((0, 0, img.width - 1, img.height - 1), radius=6 * s, outline=(230, 230, 230, 255), width=3 * s)


def friendship(d, s, img):
    d.polygon([(img.width / 2, s), (img.width - s, img.height / 2), (img.width / 2, img.height - s), (s, img.height / 2)],
              fill=GREEN)


def segment(active):
    # Light tabs (white when chosen) under the segmented view's dark grey (98) titles. The segmented
    # view's row reaches 1 point past its left edge and 3 past its right (its paddings), so each
    # segment keeps those columns clear: what shows stays inside the view, with a gap between tabs.
    def fn(d, s, img):
        c = (250, 250, 250, 255) if active else (208, 210, 214, 255)
        left, right = s, img.width - 1 - 3 * s
        d.rounded_rectangle((left, 0, right, img.height - 1), radius=8 * s, fill=(110, 114, 120, 255))
        d.rounded_rectangle((left + s, s, right - s, img.height - 1 - s), radius=7 * s, fill=c)
    return fn


def notice_background(d, s, img):
    d.rounded_rectangle((0, 0, img.width - 1, img.height - 1), radius=6 * s, fill=(20, 22, 26, 235))
    d.rounded_rectangle((s, s, img.width - 1 - s, img.height - 1 - s), radius=5 * s, outline=(120, 124, 130, 255),
                        width=s)


def failure_icon(d, s, img):
    d.ellipse((0, 0, img.width - 1, img.height - 1), fill=RED)
    d.line((img.width * 0.3, img.height * 0.3, img.width * 0.7, img.height * 0.7), fill=WHITE, width=2 * s)
    d.line((img.width * 0.7, img.height * 0.3, img.width * 0.3, img.height * 0.7), fill=WHITE, width=2 * s)


def star_icon(d, s, img):
    import math
    cx, cy, r = img.width / 2, img.height / 2, img.width / 2 - s
    points = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        points.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    d.polygon(points, fill=(240, 200, 40, 255))


def dashboard_strip(d, s, img):
    d.rectangle((0, 0, img.width - 1, img.height - 1), fill=(34, 36, 40, 255))
    d.line((0, 0, img.width, 0), fill=(80, 84, 90, 255), width=s)


def disclosure_arrow(d, s, img):
    d.polygon([(s, s), (img.width - s, img.height / 2), (s, img.height - s)], fill=(157, 157, 157, 255))


def lock_icon(d, s, img):
    d.rectangle((img.width * 0.2, img.height * 0.45, img.width * 0.8, img.height - s), fill=WHITE)
    d.arc((img.width * 0.3, img.height * 0.1, img.width * 0.7, img.height * 0.7), 180, 360, fill=WHITE, width=2 * s)


def trophy_icon(d, s, img):
    gold = (230, 180, 40, 255)
    d.pieslice((img.width * 0.15, -img.height * 0.2, img.width * 0.85, img.height * 0.6), 0, 180, fill=gold)
    d.rectangle((img.width * 0.45, img.height * 0.4, img.width * 0.55, img.height * 0.75), fill=gold)
    d.rectangle((img.width * 0.3, img.height * 0.75, img.width * 0.7, img.height * 0.85), fill=gold)


def content_frame(radius):
    # A border of the page's frame: a dark rim around a clear middle, stretched from its 25-point caps.
    def fn(d, s, img):
        d.rounded_rectangle((0, 0, img.width - 1, img.height - 1), radius=radius * s, outline=(20, 22, 26, 255), width=4 * s)
        d.rounded_rectangle((3 * s, 3 * s, img.width - 1 - 3 * s, img.height - 1 - 3 * s), radius=max(1, radius - 3) * s,
                            outline=(150, 156, 166, 255), width=s)
    return fn


def dashboard_shadow(d, s, img):
    for i in range(8):
        a = 12 + i * 10
        d.rounded_rectangle((i * s, i * s, img.width - 1 - i * s, img.height - 1 - i * s), radius=(12 - i) * s,
                            outline=(0, 0, 0, a), width=s)


def resume_button(d, s, img):
    # A rounded tab with a "play" triangle: back to the game.
    d.rounded_rectangle((0, 0, img.width - 1, img.height - 1), radius=8 * s, fill=darker(GREEN, 40))
    d.rounded_rectangle((s, s, img.width - 1 - s, img.height - 1 - s), radius=7 * s, fill=GREEN)
    cx, cy = img.width // 2, img.height // 2
    d.polygon([(cx - 6 * s, cy - 8 * s), (cx - 6 * s, cy + 8 * s), (cx + 8 * s, cy)], fill=WHITE)


# --- the tabbed dashboard: its tabs (a picture per tab, state and layout), the ticker strip, the divider ---

DASHBOARD_TABS = (("NowPlaying", "Now Playing"), ("DuDodoz", "DuDodoz"), ("Games", "Games"))
# Tab widths: the bar's width shared by three tabs in each layout.
DASHBOARD_TAB_WIDTHS = (("Portrait", 106), ("Landscape", 160), ("IPad", 213))
DASHBOARD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def tab_icon(d, kind, cx, cy, r, colour):
    if kind == "NowPlaying":
        d.polygon([(cx - r * 0.7, cy - r), (cx - r * 0.7, cy + r), (cx + r, cy)], fill=colour)
    elif kind == "DuDodoz":
        d.ellipse((cx - r * 0.5, cy - r, cx + r * 0.5, cy), fill=colour)
        d.pieslice((cx - r, cy - r * 0.1, cx + r, cy + r * 1.9), 180, 360, fill=colour)
    else:
        q = r * 0.9
        for ox in (-1, 1):
            for oy in (-1, 1):
                x0, y0 = cx + (q * 0.1 if ox > 0 else -q), cy + (q * 0.1 if oy > 0 else -q)
                d.rectangle((x0, y0, x0 + q * 0.9, y0 + q * 0.9), fill=colour)


def dashboard_tab(kind, label, state):
    """One tab: its icon over its label, on a light strip (inactive), a dark one (active) or greyed."""
    from PIL import ImageFont

    def fn(d, s, img):
        w, h = img.size
        if state == "Active":
            top, bottom, ink = (70, 76, 86, 255), (34, 38, 44, 255), (225, 255, 230, 255)
        elif state == "Inactive":
            top, bottom, ink = (246, 246, 246, 255), (220, 220, 220, 255), (118, 118, 118, 255)
        else:
            top, bottom, ink = (214, 214, 214, 255), (196, 196, 196, 255), (160, 160, 160, 255)
        for y in range(h):
            k = y / max(1, h - 1)
            d.line([(0, y), (w, y)], fill=tuple(round(a + (b - a) * k) for a, b in zip(top, bottom)))
        d.line([(0, 0), (w, 0)], fill=(150, 150, 150, 255), width=s)
        tab_icon(d, kind, w / 2, 12 * s, 7 * s, ink)
        font = ImageFont.truetype(DASHBOARD_FONT, 9 * s)
        tw = d.textlength(label, font=font)
        d.text(((w - tw) / 2, 23 * s), label, font=font, fill=ink)
    return fn


def ticker_bar(d, s, img):
    w, h = img.size
    for y in range(h):
        k = y / max(1, h - 1)
        d.line([(0, y), (w, y)], fill=(round(40 - 16 * k), round(44 - 16 * k), round(52 - 16 * k), 255))
    # The message icon at the left end, before the crop area starts.
    d.rounded_rectangle((6 * s, 6 * s, 20 * s, 17 * s), radius=2 * s, fill=(240, 200, 40, 255))
    d.polygon([(8 * s, 17 * s), (12 * s, 17 * s), (8 * s, 21 * s)], fill=(240, 200, 40, 255))


def ticker_close(d, s, img):
    w, h = img.size
    d.rectangle((0, 0, w - 1, h - 1), fill=(24, 28, 36, 255))
    r = min(w, h) / 2 - 4 * s
    cx, cy = w / 2, h / 2
    d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(200, 30, 30, 255))
    k = r * 0.45
    d.line((cx - k, cy - k, cx + k, cy + k), fill=WHITE, width=2 * s)
    d.line((cx + k, cy - k, cx - k, cy + k), fill=WHITE, width=2 * s)


def tab_divider(d, s, img):
    d.line((0, 0, 0, img.height), fill=(170, 170, 170, 255), width=s)
    d.line((s, 0, s, img.height), fill=(255, 255, 255, 255), width=s)


def profile_button(row, hit):
    """A game profile button's background: a panel cell whose edges depend on its row."""
    def fn(d, s, img):
        w, h = img.size
        top = (88, 96, 110, 255) if not hit else (60, 110, 170, 255)
        bottom = (52, 58, 68, 255) if not hit else (36, 76, 130, 255)
        for y in range(h):
            k = y / max(1, h - 1)
            d.line([(0, y), (w, y)], fill=tuple(round(a + (b - a) * k) for a, b in zip(top, bottom)))
        edge = (24, 26, 30, 255)
        d.line((0, 0, 0, h), fill=edge, width=s)
        d.line((w - s, 0, w - s, h), fill=edge, width=s)
        if row == "Top":
            d.line((0, 0, w, 0), fill=edge, width=s)
        if row == "Bottom":
            d.line((0, h - s, w, h - s), fill=edge, width=s)
        d.line((0, h - s, w, h - s) if row != "Bottom" else (0, 0, w, 0), fill=(70, 76, 86, 255), width=s)
    return fn


def now_playing_banner(offline):
    """The game tab's banner background: a dark strip, greyed when offline, with a 'now playing' mark."""
    def fn(d, s, img):
        banner(offline)(d, s, img)
        mark = (240, 200, 40, 255) if not offline else (110, 110, 110, 255)
        h = img.height
        d.polygon([(10 * s, h / 2 - 7 * s), (10 * s, h / 2 + 7 * s), (22 * s, h / 2)], fill=mark)
    return fn


def table_points(win):
    """The gamer-score mark of a games row; the winner's is gold."""
    def fn(d, s, img):
        c = (240, 200, 40, 255) if win else (150, 156, 166, 255)
        d.ellipse((s, s, img.width - 1 - s, img.height - 1 - s), fill=c)
        d.ellipse((4 * s, 4 * s, img.width - 1 - 4 * s, img.height - 1 - 4 * s), fill=lighter(c, 40))
    return fn


def default_application_icon(d, s, img):
    d.rounded_rectangle((0, 0, img.width - 1, img.height - 1), radius=8 * s, fill=(70, 120, 170, 255))
    tab_icon(d, "Games", img.width / 2, img.height / 2, 12 * s, WHITE)


def logo_notice_icon(d, s, img):
    """The kit's mark on the login notice: a green disc with a white play triangle."""
    d.ellipse((s, s, img.width - 1 - s, img.height - 1 - s), fill=GREEN)
    cx, cy = img.width / 2, img.height / 2
    d.polygon([(cx - 5 * s, cy - 8 * s), (cx - 5 * s, cy + 8 * s), (cx + 8 * s, cy)], fill=WHITE)


def discovery_icon_frame(d, s, img):
    """The frame round a discovery row's icon, stretched from its 21 by 19 caps."""
    d.rounded_rectangle((0, 0, img.width - 1, img.height - 1), radius=6 * s, fill=(30, 32, 36, 255))
    d.rounded_rectangle((2 * s, 2 * s, img.width - 1 - 2 * s, img.height - 1 - 2 * s), radius=5 * s,
                        fill=(0, 0, 0, 0), outline=(150, 156, 166, 255), width=s)


def custom_disclosure(d, s, img):
    w, h = img.size
    d.line((2 * s, 2 * s, w - 3 * s, h / 2), fill=WHITE, width=2 * s)
    d.line((w - 3 * s, h / 2, 2 * s, h - 2 * s), fill=WHITE, width=2 * s)


def fan_club_icon(kind):
    """The fan club rows' icons: a star, an envelope, a megaphone, a page, a bulb, a grid of games."""
    def fn(d, s, img):
        w, h = img.size
        if kind == "Star":
            star_icon(d, s, img)
        elif kind == "SendInvite":
            d.rectangle((3 * s, 8 * s, w - 3 * s, h - 8 * s), fill=WHITE)
            d.line((3 * s, 8 * s, w / 2, h / 2, w - 3 * s, 8 * s), fill=GREY, width=2 * s)
        elif kind == "DevAnnouncements":
            d.polygon([(4 * s, 11 * s), (20 * s, 4 * s), (20 * s, h - 4 * s), (4 * s, h - 11 * s)], fill=(240, 200, 40, 255))
            d.rectangle((20 * s, 10 * s, 25 * s, h - 10 * s), fill=(240, 200, 40, 255))
        elif kind == "NewsLetter":
            d.rectangle((6 * s, 3 * s, w - 6 * s, h - 3 * s), fill=WHITE)
            for y in range(8, 26, 4):
                d.line((9 * s, y * s, w - 9 * s, y * s), fill=GREY, width=s)
        elif kind == "Idea":
            d.ellipse((7 * s, 3 * s, w - 7 * s, 20 * s), fill=(250, 230, 90, 255))
            d.rectangle((11 * s, 20 * s, w - 11 * s, 26 * s), fill=GREY)
        else:
            tab_icon(d, "Games", w / 2, h / 2, 11 * s, (120, 190, 255, 255))
    return fn


def favorite_star(filled):
    """The favourite page's star: gold when the game is a favourite, an outline otherwise."""
    def fn(d, s, img):
        import math
        cx, cy, r = img.width / 2, img.height / 2, img.width / 2 - 2 * s
        points = []
        for i in range(10):
            a = -math.pi / 2 + i * math.pi / 5
            rr = r if i % 2 == 0 else r * 0.45
            points.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        if filled:
            d.polygon(points, fill=(240, 200, 40, 255), outline=(160, 120, 10, 255))
        else:
            d.polygon(points, fill=(60, 64, 72, 255), outline=(200, 204, 210, 255))
    return fn


def dashboard_art():
    save("VZButtonStarEmpty", favorite_star(False), (60, 60))
    save("VZButtonStarFilled", favorite_star(True), (60, 60))
    save("VZFavoriteThisGameIconRateOff", favorite_star(False), (90, 90))
    save("VZFavoriteThisGameIconRateOn", favorite_star(True), (90, 90))
    for kind in ("Star", "SendInvite", "DevAnnouncements", "NewsLetter", "Idea", "MoreGames"):
        save("VZFanClubIcon" + kind, fan_club_icon(kind), (30, 30))
    save("VZGameDiscoveryGreyBG", pattern((64, 68, 76, 255), (70, 74, 82, 255), 2), (4, 4))
    save("VZGameDiscoveryGreyBGSelected", pattern((60, 110, 170, 255), (66, 116, 176, 255), 2), (4, 4))
    save("VZGameDiscoveryDividerTop", pattern((110, 116, 126, 255), (110, 116, 126, 255), 1), (2, 1))
    save("VZGameDiscoveryDividerBottom", pattern((24, 26, 30, 255), (24, 26, 30, 255), 1), (2, 1))
    save("VZGameDiscoveryIconFrame", discovery_icon_frame, (44, 40))
    save("VZCustomDisclosure", custom_disclosure, (12, 18))
    save("VZCustomDisclosureIPad", custom_disclosure, (16, 24))
    save("VadoZidorLogoNotificationIcon", logo_notice_icon, (32, 32))
    save("VZTableDedirPoints", table_points(False), (16, 16))
    save("VZTableDedirPointsWin", table_points(True), (16, 16))
    save("VZDefaultApplicationIcon", default_application_icon, (44, 44))
    for layout, size in (("", (320, 42)), ("Landscape", (480, 42)), ("IPad", (640, 62))):
        save("VZNowPlayingBanner" + layout, now_playing_banner(False), size)
        if layout:
            save("VZNowPlayingBanner" + layout + "Offline", now_playing_banner(True), size)
    for row in ("Top", "Middle", "Bottom"):
        save("VZGameProfileButton" + row, profile_button(row, False), (3, 3))
        save("VZGameProfileButton" + row + "Hit", profile_button(row, True), (3, 3))
    for kind, label in DASHBOARD_TABS:
        for layout, width in DASHBOARD_TAB_WIDTHS:
            for state in ("Active", "Inactive", "Disabled"):
                save("VZTab" + kind + layout + state, dashboard_tab(kind, label, state), (width, 36))
    save("VZTickerBar", ticker_bar, (80, 24))
    save("VZTickerBarIPad", ticker_bar, (80, 24))
    save("VZTickerClose", ticker_close, (29, 24))
    save("VZTickerCloseIPad", ticker_close, (38, 24))
    save("VZTabBarDivider", tab_divider, (2, 36))


def main():
    os.makedirs(OUT, exist_ok=True)
    for colour_name, colour in (("Red", RED), ("Green", GREEN)):
        save("VZBadgeLeft" + colour_name, badge(colour, "Left"), (14, 29))
        save("VZBadgeRight" + colour_name, badge(colour, "Right"), (14, 29))
        save("VZBadgeCenter" + colour_name, badge(colour, "Center"), (1, 29))
    for large in (False, True):
        suffix = "IPad" if large else ""
        size = (60, 54) if large else (40, 44)
        for word, colour in (("Green", GREEN), ("Red", RED)):
            save("VZButton" + word + suffix, button(colour), size)
            save("VZButton" + word + "Hit" + suffix, button(colour, hit=True), size)
        save("VZTabBarOverlappingSegment" + suffix, segment(False), (60, 40 if large else 33))
        save("VZTabBarOverlappingSegmentActive" + suffix, segment(True), (60, 40 if large else 33))
    save("VZButtonGrey", button(GREY), (40, 44))
    save("VZButtonSmallGreen", button(GREEN, radius=6), (30, 32))
    save("VZButtonSmallGreenHit", button(GREEN, hit=True, radius=6), (30, 32))
    save("VZButtonSmallGrey", button(GREY, radius=6), (30, 32))
    save("VZButtonSmallGreyHit", button(GREY, hit=True, radius=6), (30, 32))
    save("VZButtonShadowGreen", shadowed(GREEN), (48, 48))
    save("VZButtonShadowGrey", shadowed(GREY), (48, 48))
    save("VZButtonBevel", bevel(False), (4, 44))
    save("VZButtonBevelHit", bevel(True), (4, 44))
    save("VZButtonPanelBackgroundPattern", pattern((52, 56, 62, 255), (60, 64, 70, 255), 8), (16, 16))
    save("VZProfileBackgroundPattern", pattern((44, 48, 56, 255), (52, 56, 64, 255), 4), (16, 16))
    save("VZIntroPattern", pattern((0, 0, 0, 0), (255, 255, 255, 24), 6), (24, 24))
    save("VZRoundedRectBorder", rounded_border, (24, 24))
    save("VZFriendshipIndicatorFollowedByLocalUser", friendship, (16, 16))
    save("VZProfileIconDefault", portrait((120, 126, 136, 255)), (50, 50))
    save("VZProfileIconDefaultSelf", portrait((70, 130, 180, 255)), (50, 50))
    save("VZProfilePhotoFrame", photo_frame, (62, 64))
    save("VZGameCenterProfileFrame", photo_frame, (62, 64))
    save("VZProfilePictureFacebookIcon", network_badge, (14, 14))
    save("VZPlayerBanner", banner(False), (40, 44))
    save("VZNowPlayingBannerOffline", banner(True), (40, 44))
    save("VZDedirPointsWhite", points_icon, (16, 16))
    save("VZPlayerDedirPts", separator, (4, 44))
    save("VZPlayerFrame", player_frame, (42, 42))
    save("VZPlayerFrameIPad", player_frame, (62, 62))
    save("VZNotificationBackgroundIPhoneTop", notice_background, (80, 44))
    save("VZNotificationBackgroundIPhoneBottom", notice_background, (80, 44))
    for corner in ("TopLeft", "BottomLeft", "TopRight", "BottomRight"):
        save("VZNotificationBackgroundIPad" + corner, notice_background, (80, 60))
    save("VadoZidorStatusIconNotificationFailure", failure_icon, (20, 20))
    save("HighScoreNotificationIcon", star_icon, (32, 32))
    save("VadoZidorDashboardNotificationBackground", dashboard_strip, (20, 21))
    save("VadoZidorNotificationDisclosureArrow", disclosure_arrow, (7, 10))
    save("VZUnlockedAchievementIcon", trophy_icon, (32, 32))
    save("ODedirPercentLockWhite", lock_icon, (16, 16))
    save("VZDefaultChallengeIcon", star_icon, (32, 32))
    save("VZNotificationBackground", notice_background, (80, 44))
    # Table rows (stretched to the cell) and the navigation bar (stretched from a 5-point left cap).
    save("VZTableCellDefaultBackground", vertical_strip((250, 250, 252, 255), (236, 238, 242, 255)), (4, 44))
    save("VZTableCellDefaultBackgroundOdd", vertical_strip((240, 242, 246, 255), (226, 229, 234, 255)), (4, 44))
    save("VZTableCellDefaultBackgroundSelected", vertical_strip((120, 170, 220, 255), (70, 120, 190, 255)), (4, 44))
    save("VZTableCellDefaultBackgroundOddSelected", vertical_strip((110, 160, 212, 255), (64, 112, 182, 255)),
         (4, 44))
    save("VZLeadingCellBackground", vertical_strip((92, 98, 108, 255), (62, 66, 74, 255)), (4, 44))
    # Dark enough under the bar buttons' white 12-point titles for a contrast of 4.5:1 and more.
    save("VZNavBar", vertical_strip((112, 116, 122, 255), (70, 74, 80, 255)), (11, 44))
    save("VZContentFrameBorder", content_frame(2), (60, 60))
    save("VZContentFrameBorderRound", content_frame(10), (60, 60))
    save("VZDashboardShadow", dashboard_shadow, (70, 70))
    save("VadoZidorResumeButtonBackground", resume_button, (60, 34))
    save("VZLoadingScreenEdge", pattern((40, 44, 50, 255), (56, 60, 68, 255), 4), (16, 16))
    outreach_art()
    account_art()
    dashboard_art()
    inbox_art()
    chat_art()
    page_icon_art()


# --- The outreach pages: network rows of a post, check boxes, invitation icons, contact and picture
# rows.
TWITTER = (85, 172, 238, 255)
FACEBOOK = (59, 89, 152, 255)


def network_disc(colour, connected):
    def fn(d, s, img):
        w, h = img.size
        if connected:
            d.ellipse((s, s, w - s - 1, h - s - 1), fill=colour)
        else:
            d.ellipse((s, s, w - s - 1, h - s - 1), outline=colour, width=3 * s)
        d.rectangle((w * 0.45, h * 0.25, w * 0.58, h * 0.75), fill=WHITE if connected else colour)
    return fn


def check_box(selected):
    def fn(d, s, img):
        w, h = img.size
        d.rounded_rectangle((s, s, w - s - 1, h - s - 1), radius=4 * s, fill=WHITE, outline=GREY, width=2 * s)
        if selected:
            d.line([(w * 0.25, h * 0.5), (w * 0.45, h * 0.72), (w * 0.78, h * 0.28)], fill=GREEN, width=3 * s)
    return fn


def check_mark(d, s, img):
    w, h = img.size
    d.line([(w * 0.15, h * 0.55), (w * 0.4, h * 0.8), (w * 0.85, h * 0.2)], fill=GREEN, width=3 * s)


def leaf(d, s, img):
    w, h = img.size
    d.ellipse((w * 0.15, h * 0.1, w * 0.85, h * 0.9), fill=GREEN)
    d.line([(w * 0.5, h * 0.15), (w * 0.5, h * 0.95)], fill=darker(GREEN), width=2 * s)


def phone(d, s, img):
    w, h = img.size
    d.rounded_rectangle((w * 0.28, h * 0.08, w * 0.72, h * 0.92), radius=3 * s, fill=DARK)
    d.rectangle((w * 0.34, h * 0.18, w * 0.66, h * 0.72), fill=(140, 190, 230, 255))


def envelope(d, s, img):
    w, h = img.size
    d.rectangle((w * 0.1, h * 0.25, w * 0.9, h * 0.75), fill=WHITE, outline=GREY, width=s)
    d.line([(w * 0.1, h * 0.25), (w * 0.5, h * 0.55), (w * 0.9, h * 0.25)], fill=GREY, width=s)


def outreach_art():
    for network, colour in (("Twitter", TWITTER), ("Facebook", FACEBOOK)):
        save("VZConnectTo" + network, network_disc(colour, False), (30, 30))
        save("VZConnectedTo" + network, network_disc(colour, True), (30, 30))
    save("VZCheckBox", check_box(False), (26, 26))
    save("VZCheckBoxSelected", check_box(True), (26, 26))
    save("VZCheckmark", check_mark, (24, 24))
    save("VZSelectInviteTypeLeaf", leaf, (40, 40))
    save("VZSelectInviteTypePhone", phone, (40, 40))
    save("VZSelectInviteContactPhoneSmall", phone, (14, 14))
    save("VZSelectInviteContactMailSmall", envelope, (14, 14))
    save("VZDefaultInviteIcon", envelope, (56, 56))
    save("VZInviteIconFrame", photo_frame, (66, 66))
    save("VZUnknownProfilePicture", portrait((150, 150, 150, 255)), (50, 50))

    def twitter_badge(d, s, img):
        d.rounded_rectangle((0, 0, img.width - 1, img.height - 1), radius=3 * s, fill=TWITTER)
        d.ellipse((img.width * 0.3, img.height * 0.3, img.width * 0.7, img.height * 0.7), fill=WHITE)
    save("VZProfilePictureTwitterIcon", twitter_badge, (14, 14))


def account_art():
    """The account pages' pictures: the success status icon and the two credential buttons (the
    selectable rows' check boxes are the outreach pages' own)."""
    def success_icon(d, s, img):
        d.ellipse((0, 0, img.width - 1, img.height - 1), fill=GREEN)
        d.line((img.width * 0.25, img.height * 0.5, img.width * 0.45, img.height * 0.72,
                img.width * 0.78, img.height * 0.3), fill=WHITE, width=2 * s)

    save("VadoZidorStatusIconNotificationSuccess", success_icon, (20, 20))
    save("VadoZidorAccountSetupTwitterConnectButton", button((60, 160, 220, 255)), (40, 44))
    save("VadoZidorAccountSetupSNClientButton", button((60, 90, 160, 255)), (40, 44))


def inbox_art():
    """The inbox's top rows: an invitation (an envelope with a tick), a speech bubble, a starred page."""
    def accept_invite(d, s, img):
        envelope(d, s, img)
        d.line((img.width * 0.55, img.height * 0.7, img.width * 0.7, img.height * 0.85,
                img.width * 0.95, img.height * 0.5), fill=GREEN, width=2 * s)

    def speech_bubble(d, s, img):
        w, h = img.size
        d.rounded_rectangle((2 * s, 4 * s, w - 2 * s, h - 9 * s), radius=5 * s, fill=WHITE, outline=GREY, width=s)
        d.polygon([(8 * s, h - 9 * s), (8 * s, h - 3 * s), (14 * s, h - 9 * s)], fill=WHITE)

    def starred_page(d, s, img):
        w, h = img.size
        d.rectangle((5 * s, 3 * s, w - 5 * s, h - 3 * s), fill=WHITE, outline=GREY, width=s)
        for y in range(9, 26, 4):
            d.line((8 * s, y * s, w - 14 * s, y * s), fill=GREY, width=s)
        d.ellipse((w - 14 * s, h - 14 * s, w - 4 * s, h - 4 * s), fill=(240, 200, 40, 255))

    save("VZInboxAcceptInviteIcon", accept_invite, (30, 30))
    save("VZInboxIMIcon", speech_bubble, (30, 30))
    save("VZInboxForumsIcon", starred_page, (30, 30))

    # The message rows: a thread's icon (a padlock over it when locked), the frame around the other
    # player's picture, the expand arrow and the action row's background.
    def thread_icon(locked):
        def fn(d, s, img):
            starred_page(d, s, img)
            if locked:
                lock_icon(d, s, img)
        return fn

    def im_frame(d, s, img):
        w, h = img.size
        d.rounded_rectangle((7 * s, 2 * s, 7 * s + 44 * s, h - 2 * s), radius=4 * s, outline=GREY, width=2 * s)
        d.polygon([(w - 12 * s, h / 2 - 5 * s), (w - 12 * s, h / 2 + 5 * s), (w - 4 * s, h / 2)], fill=GREY)

    def arrow(up):
        def fn(d, s, img):
            w, h = img.size
            if up:
                d.polygon([(w * 0.2, h * 0.65), (w * 0.8, h * 0.65), (w * 0.5, h * 0.3)], fill=DARK)
            else:
                d.polygon([(w * 0.2, h * 0.35), (w * 0.8, h * 0.35), (w * 0.5, h * 0.7)], fill=DARK)
        return fn

    save("VZForumThreadNormalIcon", thread_icon(False), (48, 48))
    save("VZForumThreadLockedIcon", thread_icon(True), (48, 48))
    save("VZPlayerFrameIM", im_frame, (65, 48))
    save("VZButtonArrowUp", arrow(True), (30, 30))
    save("VZButtonArrowDown", arrow(False), (30, 30))
    save("VZIMActionInlay", vertical_strip((226, 229, 234, 255), (206, 210, 216, 255)), (40, 70))


def chat_art():
    """The chat box's keyboard button: a small keyboard with an arrow saying where it will go."""
    def keyboard_button(up):
        def fn(d, s, img):
            w, h = img.size
            d.rounded_rectangle((2 * s, 2 * s, w - 2 * s, 16 * s), radius=2 * s, fill=WHITE, outline=GREY, width=s)
            for row in (5, 9, 13):
                for x in range(5, w // s - 4, 4):
                    d.rectangle((x * s, row * s, (x + 2) * s, (row + 1) * s), fill=GREY)
            cx = w / 2
            if up:
                d.polygon([(cx - 5 * s, h - 3 * s), (cx + 5 * s, h - 3 * s), (cx, h - 9 * s)], fill=DARK)
            else:
                d.polygon([(cx - 5 * s, h - 9 * s), (cx + 5 * s, h - 9 * s), (cx, h - 3 * s)], fill=DARK)
        return fn

    save("VZKeyboardUp", keyboard_button(True), (32, 30))
    save("VZKeyboardDown", keyboard_button(False), (32, 30))

    # The rooms' icon: two speech bubbles, green while there is room, red with a bar when full.
    def room_icon(full):
        def fn(d, s, img):
            w, h = img.size
            colour = RED if full else GREEN
            d.rounded_rectangle((2 * s, 3 * s, w - 9 * s, h - 12 * s), radius=4 * s, fill=colour, outline=darker(colour),
                                width=s)
            d.polygon([(6 * s, h - 12 * s), (6 * s, h - 7 * s), (11 * s, h - 12 * s)], fill=colour)
            d.rounded_rectangle((10 * s, 11 * s, w - 2 * s, h - 5 * s), radius=4 * s, fill=WHITE, outline=GREY, width=s)
            d.polygon([(w - 7 * s, h - 5 * s), (w - 7 * s, h - 1 * s), (w - 11 * s, h - 5 * s)], fill=WHITE)
            if full:
                d.rectangle((13 * s, 16 * s, w - 5 * s, 19 * s), fill=RED)
        return fn

    save("VZIconChat", room_icon(False), (30, 30))
    save("VZIconChatFull", room_icon(True), (30, 30))

    # A forum topic's small icon: a page with lines.
    def topic_icon(d, s, img):
        w, h = img.size
        d.rectangle((5 * s, 3 * s, w - 5 * s, h - 3 * s), fill=WHITE, outline=GREY, width=s)
        for y in range(8, h // s - 5, 4):
            d.line((8 * s, y * s, w - 8 * s, y * s), fill=GREY, width=s)

    save("VZForumTopicSmall", topic_icon, (30, 30))


def page_icon_art():
    """The list pages' icons and bar buttons: challenge outcomes, leaderboard and achievement marks,
    forum and reply icons, the map and download buttons, the progress bar and the text view's frame."""
    def disc(colour, mark):
        def fn(d, s, img):
            w, h = img.size
            d.ellipse((s, s, w - 1 - s, h - 1 - s), fill=colour)
            k = 2 * s
            if mark == "tick":
                d.line((w * 0.25, h * 0.52, w * 0.43, h * 0.72, w * 0.76, h * 0.3), fill=WHITE, width=k)
            elif mark == "cross":
                d.line((w * 0.3, h * 0.3, w * 0.7, h * 0.7), fill=WHITE, width=k)
                d.line((w * 0.7, h * 0.3, w * 0.3, h * 0.7), fill=WHITE, width=k)
            elif mark == "equal":
                d.line((w * 0.28, h * 0.42, w * 0.72, h * 0.42), fill=WHITE, width=k)
                d.line((w * 0.28, h * 0.6, w * 0.72, h * 0.6), fill=WHITE, width=k)
            elif mark == "new":
                d.line((w * 0.5, h * 0.22, w * 0.5, h * 0.6), fill=WHITE, width=k)
                d.ellipse((w * 0.44, h * 0.7, w * 0.56, h * 0.82), fill=WHITE)
            elif mark == "down":
                d.line((w * 0.5, h * 0.22, w * 0.5, h * 0.7), fill=WHITE, width=k)
                d.polygon([(w * 0.3, h * 0.52), (w * 0.7, h * 0.52), (w * 0.5, h * 0.78)], fill=WHITE)
        return fn

    def small_star(filled):
        def fn(d, s, img):
            import math
            cx, cy, r = img.width / 2, img.height / 2, img.width / 2 - s
            points = []
            for i in range(10):
                a = -math.pi / 2 + i * math.pi / 5
                rr = r if i % 2 == 0 else r * 0.45
                points.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
            d.polygon(points, fill=(240, 200, 40, 255) if filled else (0, 0, 0, 0), outline=(120, 90, 10, 255))
        return fn

    def reply_icon(d, s, img):
        # A white speech bubble with a pen stroke, for the dark navigation bar.
        w, h = img.size
        d.rounded_rectangle((2 * s, 4 * s, w - 3 * s, h - 9 * s), radius=5 * s, outline=WHITE, width=2 * s)
        d.polygon([(8 * s, h - 10 * s), (8 * s, h - 3 * s), (15 * s, h - 10 * s)], fill=WHITE)
        d.line((w * 0.35, h * 0.5, w * 0.68, h * 0.25), fill=WHITE, width=2 * s)

    def map_icon(d, s, img):
        w, h = img.size
        d.ellipse((w * 0.3, h * 0.1, w * 0.7, h * 0.5), fill=WHITE)
        d.polygon([(w * 0.33, h * 0.38), (w * 0.67, h * 0.38), (w * 0.5, h * 0.9)], fill=WHITE)
        d.ellipse((w * 0.42, h * 0.22, w * 0.58, h * 0.38), fill=(96, 100, 106, 255))

    def leaderboard_icon(d, s, img):
        w, h = img.size
        gold, silver, bronze = (230, 180, 40, 255), (170, 176, 186, 255), (190, 120, 60, 255)
        d.rectangle((w * 0.36, h * 0.3, w * 0.64, h - 2 * s), fill=gold)
        d.rectangle((w * 0.08, h * 0.5, w * 0.36, h - 2 * s), fill=silver)
        d.rectangle((w * 0.64, h * 0.62, w * 0.92, h - 2 * s), fill=bronze)

    def locked_achievement(d, s, img):
        d.rounded_rectangle((0, 0, img.width - 1, img.height - 1), radius=4 * s, fill=(90, 94, 100, 255))
        lock_icon(d, s, img)

    def two_players(d, s, img):
        w, h = img.size
        for ox, c in ((0.3, (120, 126, 136, 255)), (0.62, (70, 130, 180, 255))):
            d.ellipse((w * (ox - 0.14), h * 0.12, w * (ox + 0.14), h * 0.42), fill=c)
            d.pieslice((w * (ox - 0.26), h * 0.46, w * (ox + 0.26), h * 1.3), 180, 360, fill=c)

    def progress(colour):
        def fn(d, s, img):
            d.rounded_rectangle((0, 0, img.width - 1, img.height - 1), radius=4 * s, fill=colour)
        return fn

    def text_view_frame(d, s, img):
        d.rounded_rectangle((0, 0, img.width - 1, img.height - 1), radius=6 * s, fill=WHITE,
                            outline=(150, 156, 166, 255), width=s)

    def blank_pin(d, s, img):
        d.ellipse((s, s, img.width - 1 - s, img.height - 1 - s), fill=(200, 205, 212, 255), outline=GREY, width=s)

    save("VZChallengeIconWon", disc(GREEN, "tick"), (32, 32))
    save("VZChallengeIconLost", disc(RED, "cross"), (32, 32))
    save("VZChallengeIconTied", disc(GREY, "equal"), (32, 32))
    save("VZChallengeIconNew", disc((50, 110, 190, 255), "new"), (32, 32))
    save("VZChallengeWinnerIcon", trophy_icon, (20, 20))
    save("VZMultiPeopleChallengeIcon", two_players, (32, 32))
    save("VZDownloadBlobButton", disc((50, 110, 190, 255), "down"), (30, 30))
    save("VZButtonStarEmptySmall", small_star(False), (16, 16))
    save("VZButtonStarFilledSmall", small_star(True), (16, 16))
    save("VZButtonReplyToThread", reply_icon, (30, 30))
    save("VZMapButton", map_icon, (30, 30))
    save("VZLeaderboardIcon", leaderboard_icon, (32, 32))
    save("VZLockedAchievementIcon", locked_achievement, (32, 32))
    save("VZUnlockedAchievementIconNotSquare", trophy_icon, (32, 32))
    save("VZDisclosureIndicator", disclosure_arrow, (10, 14))
    save("VZAchievementProgressBackground", progress((200, 204, 210, 255)), (100, 10))
    save("VZAchievementProgressBar", progress(GREEN), (100, 10))
    save("VZTextViewFrame", text_view_frame, (20, 20))
    save("VZBlankIcon", blank_pin, (30, 30))


if __name__ == "__main__":
    main()
