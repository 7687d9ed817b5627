#!/usr/bin/env python3
"""Draws the web app's icons into web/page/icons/.

The motif is a map pin standing in front of a low sun on the app's dark blue, so the
home-screen icon says "stories at places". Files:
  icon-192.png, icon-512.png   rounded square, transparent corners ("any" purpose)
  maskable-512.png             full bleed, the motif inside the central safe circle
  apple-touch-icon.png         180 px, full bleed (iOS rounds the corners itself)
Only the standard library is used (zlib + struct PNG writer); edges are smoothed by
sampling each pixel 4x4 times. Run from anywhere; it rewrites all files.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "page", "icons")

# The start scene's colours: panel, card, button blue; the sun of the thumbnails.
TOP = (0x2b, 0x33, 0x47)
BOTTOM = (0x0f, 0x12, 0x1a)
SUN = (0xf6, 0xc3, 0x4a)
PIN = (0x21, 0x76, 0xd9)
PIN_EDGE = (0xff, 0xff, 0xff)
HORIZON = (0x16, 0x1a, 0x25)


def write_png(path, size, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * size * 4:(y + 1) * size * 4]) for y in range(size))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    data = (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def inside_rounded_square(x, y, radius):
    # x, y in [0, 1]; corners rounded with the given radius.
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def pin_distance(x, y, cx, cy, r):
    """Inside test for a map pin: a circle of radius r at (cx, cy) whose lower part
    narrows to a point 2.4 r below the centre. Returns 'edge', 'hole', 'body' or None."""
    tip_y = cy + 2.4 * r
    d = math.hypot(x - cx, y - cy)
    in_head = d <= r
    in_tail = False
    if cy <= y <= tip_y:
        # The tail's sides are tangents from the tip to the circle.
        t = (tip_y - y) / (tip_y - cy)
        half = r * 0.92 * t
        in_tail = abs(x - cx) <= half
    if not (in_head or in_tail):
        return None
    if d <= r * 0.42:
        return "hole"
    # A white rim just inside the outline keeps the pin readable on any wallpaper.
    rim = r * 0.11
    shrunk_head = d <= r - rim
    shrunk_tail = False
    if cy <= y <= tip_y - rim * 2.4:
        t = (tip_y - rim * 2.4 - y) / (tip_y - rim * 2.4 - cy)
        shrunk_tail = abs(x - cx) <= (r - rim) * 0.92 * t
    return "body" if (shrunk_head or shrunk_tail) else "edge"


def shade(x, y, scale):
    """Colour (r, g, b, a) of the point (x, y) in [0, 1] of the motif. `scale` shrinks
    the motif about the centre (maskable icons keep it in the safe zone)."""
    mx = 0.5 + (x - 0.5) / scale
    my = 0.5 + (y - 0.5) / scale
    t = min(max(y, 0.0), 1.0)
    colour = tuple(TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3))
    horizon = 0.70
    # The sun sits on the horizon, behind the pin.
    sun_d = math.hypot(mx - 0.5, my - horizon)
    if my < horizon:
        glow = max(0.0, 1.0 - sun_d / 0.42)
        colour = tuple(colour[i] + (SUN[i] - colour[i]) * 0.35 * glow * glow for i in range(3))
        if sun_d <= 0.27:
            colour = SUN
    else:
        colour = HORIZON
        if sun_d <= 0.27:
            # The sun's reflection: a few bands on the water.
            band = int((my - horizon) / 0.035)
            if band % 2 == 0:
                colour = tuple(HORIZON[i] + (SUN[i] - HORIZON[i]) * 0.45 for i in range(3))
    part = pin_distance(mx, my, 0.5, 0.36, 0.17)
    if part == "edge":
        colour = PIN_EDGE
    elif part == "body":
        colour = PIN
    elif part == "hole":
        colour = PIN_EDGE
    return colour


def draw(size, rounded, scale):
    samples = 4
    rgba = bytearray(size * size * 4)
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    if rounded and not inside_rounded_square(x, y, 0.18):
                        continue
                    c = shade(x, y, scale)
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
                    acc[3] += 1.0
            i = (py * size + px) * 4
            if acc[3] > 0:
                for k in range(3):
                    rgba[i + k] = max(0, min(255, round(acc[k] / acc[3])))
                rgba[i + 3] = round(255 * acc[3] / (samples * samples))
    return rgba


def main():
    os.makedirs(OUT, exist_ok=True)
    # Maskable: platforms may cut the icon to a circle of 80% of its width, so the
    # motif is drawn smaller and the background runs to the edges.
    icons = [("icon-192.png", 192, True, 1.0), ("icon-512.png", 512, True, 1.0),
             ("maskable-512.png", 512, False, 0.78), ("apple-touch-icon.png", 180, False, 0.9)]
    for name, size, rounded, scale in icons:
        write_png(os.path.join(OUT, name), size, draw(size, rounded, scale))
        print(os.path.join("web", "page", "icons", name))


if __name__ == "__main__":
    main()
