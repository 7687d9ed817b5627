#!/usr/bin/env python3
"""Draws the sample catalogue's thumbnails: content/Thumbnail/<StoryId>.png.

Each picture is a small landscape (a sky gradient, a sun or moon, the ground) with a
silhouette of the story's place, so the cards are easy to tell apart. Only the standard
library is used: the PNG is written with zlib. Run from anywhere; it rewrites all files.
"""
import math
import os
import struct
import zlib

W, H = 160, 120
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "Thumbnail")


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


class Canvas:
    def __init__(self, top, bottom):
        self.px = []
        for y in range(H):
            t = y / (H - 1)
            c = [round(top[i] + (bottom[i] - top[i]) * t) for i in range(3)]
            self.px.append(c * W)

    def set(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][3 * x:3 * x + 3] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(H, y1)):
            for x in range(max(0, x0), min(W, x1)):
                self.set(x, y, c)

    def circle(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def triangle(self, a, b, c, col):
        xs = [a[0], b[0], c[0]]
        ys = [a[1], b[1], c[1]]

        def side(p, q, r):
            return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])

        for y in range(min(ys), max(ys) + 1):
            for x in range(min(xs), max(xs) + 1):
                p = (x, y)
                s1, s2, s3 = side(a, b, p), side(b, c, p), side(c, a, p)
                if (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0):
                    self.set(x, y, col)

    def arch(self, cx, base, r, thick, c):
        for y in range(base - r, base + 1):
            for x in range(cx - r, cx + r + 1):
                d = math.hypot(x - cx, y - base)
                if r - thick <= d <= r:
                    self.set(x, y, c)

    def pixels(self):
        return self.px


GROUND = 92


def scene(sky_top, sky_bottom, ground, sun, moon=False):
    c = Canvas(sky_top, sky_bottom)
    c.circle(sun[0], sun[1], 9, (255, 244, 200) if moon else (255, 214, 90))
    if moon:
        c.circle(sun[0] + 4, sun[1] - 2, 8, sky_top)
    c.rect(0, GROUND, W, H, ground)
    return c


def belem(c, s):  # a square tower with a turret and battlements, by the water
    c.rect(0, GROUND, W, H, (40, 90, 150))
    c.rect(62, 40, 98, GROUND + 4, s)
    c.rect(70, 22, 90, 40, s)
    for x in range(62, 98, 6):
        c.rect(x, 36, x + 3, 40, s)
    c.triangle((70, 22), (90, 22), (80, 12), s)


def castle(c, s):  # walls with three towers
    c.rect(30, 58, 130, GROUND, s)
    for x0 in (24, 70, 118):
        c.rect(x0, 40, x0 + 18, GROUND, s)
        for x in range(x0, x0 + 18, 6):
            c.rect(x, 34, x + 3, 40, s)
    for x in range(30, 130, 8):
        c.rect(x, 53, x + 4, 58, s)


def square(c, s):  # an arch between two arcades
    c.rect(20, 62, 140, GROUND, s)
    c.rect(64, 36, 96, GROUND, s)
    c.rect(72, 62, 88, GROUND, (250, 225, 160))
    c.arch(80, 62, 8, 8, (250, 225, 160))
    for x in range(26, 140, 12):
        if not 60 < x < 100:
            c.rect(x, 74, x + 6, GROUND, (250, 225, 160))


def bridge(c, s):  # an iron arch over a river
    c.rect(0, GROUND, W, H, (40, 100, 120))
    c.rect(0, 44, W, 48, s)
    c.arch(80, GROUND + 14, 62, 5, s)
    for x in range(26, 136, 10):
        c.rect(x, 48, x + 2, GROUND, s)


def bookshop(c, s):  # a gothic shop front with a big window
    c.rect(44, 30, 116, GROUND, s)
    c.triangle((44, 30), (116, 30), (80, 12), s)
    c.rect(60, 48, 100, GROUND - 8, (170, 30, 50))
    c.arch(80, 48, 20, 20, (170, 30, 50))
    c.rect(74, 70, 86, GROUND, (240, 200, 120))


def colosseum(c, s):  # tiers of arches
    c.rect(16, 34, 144, GROUND, s)
    hole = (255, 200, 140)
    for row, y in enumerate((48, 64, 80)):
        for x in range(24, 140, 14):
            c.rect(x, y, x + 7, y + 9, hole)
            c.arch(x + 3, y, 3, 3, hole)
    c.triangle((16, 34), (40, 34), (16, 24), s)


def fountain(c, s):  # a palace front with a pool
    c.rect(24, 30, 136, GROUND, s)
    for x in range(30, 136, 14):
        c.rect(x, 36, x + 4, GROUND, (235, 225, 200))
    c.rect(10, GROUND - 6, 150, GROUND + 10, (60, 170, 200))
    c.circle(80, 54, 8, (235, 225, 200))


def eiffel(c, s):  # the lattice tower
    c.triangle((80, 8), (58, GROUND), (102, GROUND), s)
    c.triangle((80, 40), (66, GROUND), (94, GROUND), (200, 140, 190))
    c.rect(64, 56, 96, 60, s)
    c.rect(70, 34, 90, 37, s)
    c.arch(80, GROUND, 10, 10, (200, 140, 190))


def cathedral(c, s):  # two square towers and a rose window
    c.rect(40, 26, 66, GROUND, s)
    c.rect(94, 26, 120, GROUND, s)
    c.rect(66, 46, 94, GROUND, s)
    c.circle(80, 58, 8, (90, 120, 200))
    c.rect(74, 74, 86, GROUND, (40, 40, 60))
    c.triangle((66, 46), (94, 46), (80, 34), s)


def plaza(c, s):  # arcades around a square with a statue
    c.rect(8, 40, 152, 70, s)
    for x in range(14, 150, 12):
        c.rect(x, 56, x + 7, 70, (255, 210, 160))
        c.arch(x + 3, 56, 3, 3, (255, 210, 160))
    for x in range(14, 150, 12):
        c.rect(x, 44, x + 5, 50, (255, 230, 190))
    c.rect(76, 62, 84, GROUND, (60, 50, 40))
    c.circle(80, 58, 5, (60, 50, 40))


def night(c, s):  # stars and an owl on a branch
    for i in range(40):
        x = (i * 37) % W
        y = (i * 53) % 80
        c.set(x, y, (255, 255, 255))
    c.rect(20, 70, 140, 74, s)
    c.circle(80, 58, 12, (120, 90, 60))
    c.circle(75, 54, 3, (255, 230, 120))
    c.circle(85, 54, 3, (255, 230, 120))
    c.triangle((78, 59), (82, 59), (80, 63), (230, 160, 40))


def map_(c, s):  # an unfolded map with a dotted route
    c.rect(24, 30, 136, 100, (235, 220, 180))
    for x in (61, 99):
        c.rect(x, 30, x + 1, 100, (200, 180, 140))
    for i in range(12):
        x = 34 + i * 8
        y = int(80 - 30 * math.sin(i / 11 * math.pi))
        c.rect(x, y, x + 3, y + 3, (190, 40, 40))
    c.circle(126, 44, 5, (190, 40, 40))


STORIES = {
    "LIS01": ((120, 180, 235), (250, 215, 170), (200, 180, 140), (130, 24), (60, 55, 70), belem),
    "LIS02": ((250, 170, 110), (255, 220, 170), (110, 140, 80), (30, 22), (80, 60, 55), castle),
    "LIS03": ((90, 160, 230), (200, 230, 250), (220, 200, 150), (28, 20), (200, 160, 90), square),
    "POR01": ((40, 60, 120), (240, 140, 100), (70, 80, 70), (130, 30), (40, 40, 50), bridge),
    "POR02": ((120, 110, 170), (230, 200, 220), (110, 90, 80), (134, 20), (90, 70, 60), bookshop),
    "ROM01": ((255, 150, 80), (255, 220, 140), (190, 160, 110), (28, 18), (160, 110, 70), colosseum),
    "ROM02": ((100, 190, 240), (220, 240, 255), (200, 190, 170), (136, 18), (210, 200, 180), fountain),
    "PAR01": ((200, 120, 190), (255, 200, 170), (90, 130, 80), (30, 22), (70, 60, 80), eiffel),
    "PAR02": ((150, 170, 200), (230, 230, 240), (130, 130, 120), (134, 16), (120, 110, 100), cathedral),
    "MAD01": ((230, 90, 60), (255, 190, 120), (200, 150, 100), (130, 20), (170, 70, 50), plaza),
    "EVR01": ((10, 15, 50), (40, 50, 110), (20, 30, 40), (132, 22), (60, 45, 30), night),
    "EVR02": ((90, 150, 120), (200, 230, 200), (120, 90, 60), (30, 16), (120, 90, 60), map_),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for story, (top, bottom, ground, sun, shape, draw) in STORIES.items():
        c = scene(top, bottom, ground, sun, moon=story == "EVR01")
        draw(c, shape)
        png(os.path.join(OUT, story + ".png"), c.pixels())


if __name__ == "__main__":
    main()
