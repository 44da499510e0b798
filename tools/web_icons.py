#!/usr/bin/env python3
"""Draws the web app's icons: the game's ball (its orange, black seams, a highlight from the
upper left) on the panels' navy, written as PNG with only the standard library.

    web_icons.py OUT_DIR

writes icon-192.png, icon-512.png (a ball on a rounded plate), icon-maskable-512.png (full
bleed, the ball inside the circle every launcher mask keeps), apple-touch-icon.png (180 px,
opaque: iOS rounds it itself), favicon-32.png and favicon.ico (the same 32 px PNG inside)."""
import math
import os
import struct
import sys
import zlib

ORANGE = (0.93, 0.45, 0.12)   # the ball's material colour in the scenes
SEAM = (0.05, 0.03, 0.02)
NAVY = (0.06, 0.09, 0.20)     # the panels' fill
NAVY_DEEP = (0.02, 0.03, 0.09)
HOT = (1.0, 0.56, 0.13)       # the accent, as a thin ring round the plate


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def coverage(d, px):
    """Of a pixel whose centre lies d (negative inside) from an edge, px units per pixel."""
    return clamp(0.5 - d / px)


def rounded_box_distance(x, y, half, radius):
    qx, qy = abs(x) - half + radius, abs(y) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def ball_colour(x, y, r, px):
    """Colour and coverage of the ball of radius r at the origin (y up), at point (x, y)."""
    d = math.hypot(x, y)
    cov = coverage(d - r, px)
    if cov <= 0:
        return (0, 0, 0), 0.0
    nx, ny = x / r, y / r
    nz = math.sqrt(max(0.0, 1 - nx * nx - ny * ny))
    lx, ly, lz = -0.45, 0.55, 0.70
    ln = math.sqrt(lx * lx + ly * ly + lz * lz)
    diffuse = max(0.0, (nx * lx + ny * ly + nz * lz) / ln)
    c = tuple(ch * (0.38 + 0.72 * diffuse) for ch in ORANGE)
    # Seams: the two great circles seen edge-on, and the two side curves.
    w = r * 0.045
    seam_d = min(abs(x), abs(y), abs(math.hypot(x - 1.32 * r, y) - 0.93 * r),
                 abs(math.hypot(x + 1.32 * r, y) - 0.93 * r)) - w
    c = mix(c, SEAM, coverage(seam_d, px) * 0.95)
    # A small, sharp highlight.
    hx, hy, hz = lx / ln + 0, ly / ln, lz / ln + 1
    hn = math.sqrt(hx * hx + hy * hy + hz * hz)
    shine = max(0.0, (nx * hx + ny * hy + nz * hz) / hn) ** 60
    c = mix(c, (1, 1, 1), clamp(shine * 0.8))
    return c, cov


def draw(size, kind):
    """kind: 'plate' (rounded plate, transparent corners), 'bleed' (opaque, ball smaller)."""
    rows = []
    px = 2.0 / size  # the image spans -1..1
    ball_r = 0.60 if kind == "plate" else 0.56  # maskable: inside the 0.8 safe circle
    for j in range(size):
        y = 1 - (j + 0.5) * px
        row = bytearray([0])  # PNG filter: none
        for i in range(size):
            x = -1 + (i + 0.5) * px
            # Background: a navy that is lighter towards the top.
            bg = mix(NAVY_DEEP, NAVY, clamp(0.5 + y * 0.5))
            if kind == "plate":
                box = rounded_box_distance(x, y, 0.96, 0.36)
                alpha = coverage(box, px)
                ring = coverage(abs(box + 0.05) - 0.018, px)
                bg = mix(bg, HOT, ring * 0.9)
            else:
                alpha = 1.0
            # A soft shadow under the ball.
            sh = clamp(1 - math.hypot(x + 0.06, (y + 0.10) * 1.1) / (ball_r * 1.25))
            bg = mix(bg, (0, 0, 0), 0.45 * sh * sh)
            c, cov = ball_colour(x, y, ball_r, px)
            c = mix(bg, c, cov)
            a = alpha if kind == "plate" else 1.0
            a = max(a, cov)
            row += bytes(int(round(clamp(ch) * 255)) for ch in c) + bytes([int(round(a * 255))])
        rows.append(bytes(row))
    return png(size, size, b"".join(rows))


def png(w, h, raw):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(png_bytes, size):
    # One image, stored as PNG (every browser that reads favicon.ico takes that).
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(png_bytes), 6 + 16)
    return header + entry + png_bytes


ICONS = {
    "icon-192.png": (192, "plate"),
    "icon-512.png": (512, "plate"),
    "icon-maskable-512.png": (512, "bleed"),
    "apple-touch-icon.png": (180, "bleed"),
    "favicon-32.png": (32, "plate"),
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {name: draw(*how) for name, how in ICONS.items()}
    files["favicon.ico"] = ico(files["favicon-32.png"], 32)
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
