#!/usr/bin/env python3
"""Finishes the browser build's site after the game is linked: what makes it an installable,
offline game.

- Its own pictures, drawn from the game's sprite sheets so they are in its art: the home-screen
  icons (192 and 512 px, and a maskable one whose picture keeps to the middle that every mask
  shape leaves) and the picture asking to turn the phone upright.
- The web app manifest.
- The service worker (web/sw.js), stamped with a version made from the site's own files, so
  that every new build gets a cache of its own and replaces the old one.

usage: finish_site.py ASSETS_DIR SITE_DIR
"""
import hashlib
import json
import math
import os
import struct
import sys
import zlib


def load_sheet(path):
    """A data file: JSON with // comments."""
    text = open(path, encoding="utf-8").read()
    out, in_string, i = [], False, 0
    while i < len(text):
        ch = text[i]
        if in_string:
            if ch == "\\":
                out.append(text[i:i + 2])
                i += 2
                continue
            in_string = ch != '"'
        elif ch == '"':
            in_string = True
        elif text.startswith("//", i):
            i = text.find("\n", i)
            if i < 0:
                break
            continue
        out.append(ch)
        i += 1
    return json.loads("".join(out))


def colour(hex_text):
    h = hex_text.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), 255)


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.px = [list(fill) for _ in range(width * height)]

    def put(self, x, y, rgba):
        if 0 <= x < self.width and 0 <= y < self.height and rgba[3]:
            self.px[y * self.width + x] = list(rgba)

    def rect(self, x0, y0, x1, y1, rgba):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.px[y * self.width + x] = list(rgba)

    def darken(self, factor):
        for p in self.px:
            p[0], p[1], p[2] = (int(c * factor) for c in p[:3])

    def png(self, path, scale=1):
        w, h = self.width * scale, self.height * scale
        raw = bytearray()
        for y in range(h):
            raw.append(0)
            row = self.px[(y // scale) * self.width:(y // scale + 1) * self.width]
            for p in row:
                raw.extend(bytes(p) * scale)
        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
        data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(data)


class Art:
    def __init__(self, assets):
        sprites = os.path.join(assets, "sprites")
        palette = load_sheet(os.path.join(sprites, "palette.json"))["colors"]
        self.palette = {k: colour(v) for k, v in palette.items()}
        self.sprites = {}
        for folder, _, files in os.walk(sprites):
            for name in files:
                if name.endswith(".sprites.json"):
                    sheet = load_sheet(os.path.join(folder, name))
                    for key, sprite in sheet.get("sprites", {}).items():
                        if "rows" in sprite:
                            self.sprites[key] = sprite["rows"]

    def size(self, name):
        rows = self.sprites[name]
        return len(rows[0]), len(rows)

    def draw(self, canvas, name, x, y, rotate=0):
        """Draws a sprite with its top-left at x, y, turned a quarter `rotate` times clockwise."""
        rows = self.sprites[name]
        h, w = len(rows), len(rows[0])
        for sy, row in enumerate(rows):
            for sx, ch in enumerate(row):
                if ch == "." or ch not in self.palette:
                    continue
                tx, ty = {0: (sx, sy), 1: (h - 1 - sy, sx), 2: (w - 1 - sx, h - 1 - sy),
                          3: (sy, w - 1 - sx)}[rotate % 4]
                canvas.put(x + tx, y + ty, self.palette[ch])

    def floor(self, canvas, darken=1.0):
        tiles = ["floor_0", "floor_1", "floor_2", "floor_0", "floor_3", "floor_1"]
        for ty in range(0, canvas.height, 16):
            for tx in range(0, canvas.width, 16):
                self.draw(canvas, tiles[(tx // 16 * 7 + ty // 16 * 3) % len(tiles)], tx, ty)
        if darken != 1.0:
            canvas.darken(darken)


def icon(art, side, margin):
    """The hero with his shotgun on the cellar floor; `margin` art pixels kept clear all round."""
    c = Canvas(side, side)
    art.floor(c, 0.8)
    hw, hh = art.size("hero_idle_0")
    gw, gh = art.size("weapon_shotgun")
    inner = side - 2 * margin
    # The hero and his gun, centred together in what the margin leaves.
    group_w = hw + gw - 4
    x = margin + (inner - group_w) // 2
    y = margin + (inner - hh) // 2
    art.draw(c, "hero_idle_0", x, y)
    art.draw(c, "weapon_shotgun", x + hw - 4, y + (hh - gh) // 2)
    return c


def frame(canvas, art):
    gold, ink = art.palette["A"], art.palette["k"]
    w, h = canvas.width, canvas.height
    canvas.rect(0, 0, w, 1, ink)
    canvas.rect(0, h - 1, w, h, ink)
    canvas.rect(0, 0, 1, h, ink)
    canvas.rect(w - 1, 0, w, h, ink)
    canvas.rect(1, 1, w - 1, 2, gold)
    canvas.rect(1, h - 2, w - 1, h - 1, gold)
    canvas.rect(1, 1, 2, h - 1, gold)
    canvas.rect(w - 2, 1, w - 1, h - 1, gold)


def phone(canvas, art, x, y, w, h, screen):
    """A phone of w x h art pixels (portrait when h > w), its screen filled by `screen`."""
    ink, body, lit = art.palette["k"], art.palette["3"], art.palette["5"]
    canvas.rect(x + 1, y, x + w - 1, y + h, ink)
    canvas.rect(x, y + 1, x + w, y + h - 1, ink)
    canvas.rect(x + 1, y + 1, x + w - 1, y + h - 1, body)
    canvas.rect(x + 1, y + 1, x + w - 1, y + 2, lit)
    canvas.rect(x + 3, y + 3, x + w - 3, y + h - 3, ink)
    canvas.rect(x + 4, y + 4, x + w - 4, y + h - 4, screen)


def turn_picture(art):
    """A phone lying on its side, a curved arrow, the same phone upright with the hero on it."""
    c = Canvas(96, 64)
    art.floor(c, 0.55)
    floor_dark = art.palette["2"]
    # On its side, dimmed: the wrong way.
    phone(c, art, 4, 24, 36, 22, art.palette["K"])
    # Upright, lit, the hero on its screen: the right way.
    phone(c, art, 60, 8, 28, 48, floor_dark)
    hw, hh = art.size("hero_idle_0")
    art.draw(c, "hero_idle_0", 60 + (28 - hw) // 2, 8 + (48 - hh) // 2, rotate=3)
    # The arrow from one to the other: half a turn over the top, in gold, ending pointing down.
    gold, ink = art.palette["A"], art.palette["k"]
    arc = []
    for step in range(41):
        a = math.pi * (1 - step / 40)
        arc.append((round(40 + 17 * math.cos(a)), round(21 - 13 * math.sin(a))))
    for ax, ay in arc:
        c.rect(ax - 2, ay - 2, ax + 2, ay + 2, ink)
    for ax, ay in arc:
        c.rect(ax - 1, ay - 1, ax + 1, ay + 1, gold)
    tip_x, tip_y = arc[-1]
    for i in range(5):  # the head: rows narrowing downwards
        c.rect(tip_x - 6 + i, tip_y + i - 1, tip_x + 6 - i, tip_y + i + 1, ink)
    for i in range(4):
        c.rect(tip_x - 5 + i, tip_y + i - 1, tip_x + 5 - i, tip_y + i, gold)
    frame(c, art)
    return c


def draw_pictures(assets, out):
    art = Art(assets)
    # 32 art pixels across: 6x and 16x give 192 and 512.
    plain = icon(art, 32, 4)
    frame(plain, art)
    plain.png(os.path.join(out, "icon-192.png"), 6)
    plain.png(os.path.join(out, "icon-512.png"), 16)
    # A maskable icon bleeds to its edges and keeps its picture inside the middle 80%.
    icon(art, 32, 7).png(os.path.join(out, "icon-maskable-512.png"), 16)
    turn_picture(art).png(os.path.join(out, "turn-phone.png"), 4)
    return art


MANIFEST = {
    "name": "Whirlboom",
    "short_name": "Whirlboom",
    "description": "Spin. Shoot. Get kicked across the room.",
    "start_url": "./",
    "scope": "./",
    "id": "./",
    "display": "standalone",
    "orientation": "portrait",
    "icons": [
        {"src": "icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
        {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
        {"src": "icon-maskable-512.png", "sizes": "512x512", "type": "image/png",
         "purpose": "maskable"},
    ],
}

# What the game needs to start and play; the worker keeps exactly these.
SITE_FILES = ["index.html", "index.js", "index.wasm", "index.data", "manifest.webmanifest",
              "icon-192.png", "icon-512.png", "icon-maskable-512.png", "turn-phone.png"]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    assets, site = sys.argv[1], sys.argv[2]
    here = os.path.dirname(os.path.abspath(__file__))
    art = draw_pictures(assets, site)
    manifest = dict(MANIFEST)
    # The page's own colours: the outline ink for the bars, the floor for the splash.
    manifest["theme_color"] = "#160f14"
    manifest["background_color"] = "#%02x%02x%02x" % art.palette["1"][:3]
    with open(os.path.join(site, "manifest.webmanifest"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=2)
        f.write("\n")
    missing = [n for n in SITE_FILES if not os.path.isfile(os.path.join(site, n))]
    if missing:
        sys.exit("finish_site.py: the site lacks " + ", ".join(missing))
    digest = hashlib.sha256()
    for name in SITE_FILES:
        digest.update(name.encode())
        with open(os.path.join(site, name), "rb") as f:
            digest.update(f.read())
    worker = open(os.path.join(here, "sw.js"), encoding="utf-8").read()
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16])
    worker = worker.replace("@FILES@", json.dumps(SITE_FILES))
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)


if __name__ == "__main__":
    main()
