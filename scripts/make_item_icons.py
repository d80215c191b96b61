#!/usr/bin/env python3
"""Writes one 32x32 icon per item definition below content/items/ into content/icons/items/
and points the definition's "image" at it. Run again after adding items; the art is derived
from the name and category only, so reruns write the same files.

The icon is a glyph for the item's kind (sword, gun, bottle, ore, ...) in a colour taken from
the name's hash, on a dark rounded tile, so items of one kind still look different."""

import hashlib
import json
import pathlib
import struct
import zlib

SIZE = 32
ROOT = pathlib.Path(__file__).resolve().parent.parent / "content"


def png(pixels):
    rows = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def hsv(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return int(r * 255), int(g * 255), int(b * 255)


# Glyphs as predicates on (x, y) in 0..1, y down.
def blade(x, y):
    return abs(x - y) < 0.09 and 0.12 < x < 0.78 or abs(x + y - 1.35) < 0.1 and 0.55 < x < 0.85


def gun(x, y):
    return 0.15 < x < 0.88 and 0.3 < y < 0.45 or 0.22 < x < 0.38 and 0.45 <= y < 0.8


def bow(x, y):
    d = ((x - 0.2) ** 2 + (y - 0.5) ** 2) ** 0.5
    return abs(d - 0.55) < 0.07 and x > 0.3 or abs(x - 0.45) < 0.03 and 0.1 < y < 0.9


def arrow(x, y):
    return abs(x - y) < 0.06 and 0.1 < x < 0.9 or x > 0.7 and y > 0.7 and x + y < 1.9


def bottle(x, y):
    return 0.42 < x < 0.58 and 0.12 < y < 0.35 or ((x - 0.5) ** 2 + (y - 0.62) ** 2) < 0.08


def chunk_(x, y):
    return abs(x - 0.5) + abs(y - 0.55) * 1.3 < 0.42


def bar(x, y):
    return 0.15 < x < 0.85 and 0.38 < y < 0.66 and (x - 0.15) > (0.66 - y) * 0.5


def helmet(x, y):
    return ((x - 0.5) ** 2 + (y - 0.6) ** 2) < 0.13 and y < 0.66 or 0.18 < x < 0.82 and 0.6 < y < 0.7


def shirt(x, y):
    return 0.3 < x < 0.7 and 0.2 < y < 0.85 or 0.12 < x < 0.88 and 0.2 < y < 0.42


def legs(x, y):
    return 0.28 < x < 0.72 and 0.15 < y < 0.35 or (0.28 < x < 0.46 or 0.54 < x < 0.72) and 0.15 < y < 0.88


def boot(x, y):
    return 0.3 < x < 0.52 and 0.15 < y < 0.8 or 0.3 < x < 0.85 and 0.62 < y < 0.8


def wall(x, y):
    return 0.12 < x < 0.88 and 0.18 < y < 0.82 and int(y * 6) % 2 == 0 or \
        0.12 < x < 0.88 and 0.18 < y < 0.82 and abs((x * 3 + (int(y * 6) % 2) * 0.5) % 1) > 0.1


def hand(x, y):
    return ((x - 0.5) ** 2 + (y - 0.62) ** 2) < 0.06 or \
        any(abs(x - fx) < 0.05 and 0.2 < y < 0.55 for fx in (0.36, 0.46, 0.56, 0.66))


def pick(x, y):
    d = ((x - 0.5) ** 2 + (y - 0.65) ** 2) ** 0.5
    return abs(d - 0.5) < 0.07 and y < 0.35 or abs(x - 0.5) < 0.05 and 0.15 < y < 0.9


def axe(x, y):
    return abs(x - 0.45) < 0.05 and 0.1 < y < 0.9 or 0.5 < x < 0.82 and 0.15 < y < 0.45


def glyph_for(name, kind):
    table = [("Sword", blade), ("Pickaxe", pick), ("Axe", axe), ("Bow", bow), ("Arrow", arrow),
             ("Ammo", arrow), ("Pistol", gun), ("Rifle", gun), ("Hands", hand),
             ("Potion", bottle), ("Bottle", bottle), ("Meat", chunk_), ("Ingot", bar),
             ("Cap", helmet), ("Helmet", helmet), ("Jacket", shirt), ("Pants", legs),
             ("Boots", boot), ("Wall", wall), ("Cloth", shirt)]
    for word, glyph in table:
        if word in name:
            return glyph
    return chunk_ if kind == "resources" else bar


def icon(name, kind):
    digest = hashlib.sha1(name.encode()).digest()
    colour = hsv(digest[0] / 255, 0.55 + digest[1] / 255 * 0.4, 0.8 + digest[2] / 255 * 0.2)
    glyph = glyph_for(name, kind)
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            x, y = (px + 0.5) / SIZE, (py + 0.5) / SIZE
            corner = max(abs(x - 0.5) - 0.38, 0) ** 2 + max(abs(y - 0.5) - 0.38, 0) ** 2
            if corner > 0.12 ** 2:
                row.append((0, 0, 0, 0))
            elif glyph(x, y):
                row.append(colour + (255,))
            else:
                row.append((34, 36, 44, 230))
        pixels.append(row)
    return png(pixels)


def main():
    out = ROOT / "icons" / "items"
    out.mkdir(parents=True, exist_ok=True)
    for definition in sorted((ROOT / "items").rglob("*.json")):
        name = definition.stem
        (out / (name + ".png")).write_bytes(icon(name, definition.parent.name))
        data = json.loads(definition.read_text())
        image = "icons/items/" + name + ".png"
        if data.get("image") != image:
            data["image"] = image
            definition.write_text(json.dumps(data, indent=2) + "\n")


if __name__ == "__main__":
    main()
