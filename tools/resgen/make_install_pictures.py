#!/usr/bin/env python3
"""Draws the pictures of the Install as Portable / Non-Portable dialog.

NONPORTABLE: a desktop computer (a copy installed on the computer),
PORTABLE: a USB memory stick (a copy that travels with its folder),
DOWNARROW: the arrow between them.  Written as PNG files (RGBA) into
resources/pictures/, which the build packs as PNG resources.
Usage: tools/resgen/make_install_pictures.py
"""
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "resources", "pictures")


def png(width, height, pixels):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def rect(self, left, top, right, bottom, colour):
        for y in range(max(0, top), min(self.h, bottom)):
            for x in range(max(0, left), min(self.w, right)):
                self.px[y][x] = colour

    def frame(self, left, top, right, bottom, colour, width=1):
        self.rect(left, top, right, top + width, colour)
        self.rect(left, bottom - width, right, bottom, colour)
        self.rect(left, top, left + width, bottom, colour)
        self.rect(right - width, top, right, bottom, colour)

    def polygon(self, points, colour):
        # Even-odd fill, sampled at pixel centres.
        for y in range(self.h):
            cy = y + 0.5
            xs = []
            for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
                if (y1 <= cy < y2) or (y2 <= cy < y1):
                    xs.append(x1 + (cy - y1) * (x2 - x1) / (y2 - y1))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(max(0, int(a + 0.5)), min(self.w, int(b + 0.5))):
                    self.px[y][x] = colour

    def save(self, name):
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png(self.w, self.h, self.px))


DARK = (64, 72, 84, 255)
GREY = (150, 158, 168, 255)
LIGHT = (214, 220, 228, 255)
SCREEN = (58, 126, 200, 255)
SHINE = (120, 176, 232, 255)
METAL = (188, 192, 198, 255)
BLUE = (40, 104, 184, 255)


def computer():
    c = Canvas(96, 84)
    c.rect(4, 4, 92, 62, DARK)           # the monitor's case
    c.rect(9, 9, 87, 56, SCREEN)         # its screen
    c.polygon([(9, 9), (52, 9), (9, 40)], SHINE)
    c.rect(40, 62, 56, 72, GREY)         # the stand
    c.rect(24, 72, 72, 78, DARK)         # its foot
    c.rect(44, 58, 52, 60, LIGHT)        # the power light
    c.save("NONPORTABLE")


def memory_stick():
    c = Canvas(96, 84)
    # Lying diagonally: the body, then the plug at its upper right end.
    c.polygon([(14, 62), (56, 20), (76, 40), (34, 82)], BLUE)
    c.polygon([(20, 62), (56, 26), (60, 30), (24, 66)], SHINE)
    c.polygon([(56, 20), (72, 4), (92, 24), (76, 40)], METAL)
    c.polygon([(68, 14), (74, 8), (78, 12), (72, 18)], DARK)
    c.polygon([(76, 22), (82, 16), (86, 20), (80, 26)], DARK)
    c.save("PORTABLE")


def down_arrow():
    c = Canvas(40, 40)
    c.rect(13, 2, 27, 22, (0, 128, 64, 255))
    c.polygon([(2, 20), (38, 20), (20, 38)], (0, 128, 64, 255))
    c.save("DOWNARROW")


if __name__ == "__main__":
    computer()
    memory_stick()
    down_arrow()
