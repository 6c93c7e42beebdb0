#!/usr/bin/env python3
"""Draws the pictures of the two-sided printing forms into resources/pictures:
the backgrounds DPLXMAIN1 and DPLXMAIN2, the overlays DPLX1 to DPLX7 (their
bottom-right pixel is the colour the forms leave transparent) and the
binding pictures BINDING1 and BINDING2.  Run from the source folder."""
import struct
import sys
import zlib

KEY = (255, 0, 255)
WHITE, BLACK = (255, 255, 255), (0, 0, 0)
GREY, DARK, LIGHT = (168, 168, 176), (88, 88, 96), (228, 232, 240)
BLUE, RED, GREEN = (40, 90, 200), (200, 40, 40), (30, 150, 60)


class Picture:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = c

    def frame(self, x0, y0, x1, y1, c):
        self.rect(x0, y0, x1, y0 + 1, c)
        self.rect(x0, y1 - 1, x1, y1, c)
        self.rect(x0, y0, x0 + 1, y1, c)
        self.rect(x1 - 1, y0, x1, y1, c)

    def sheet(self, x0, y0, x1, y1, lines, colour=DARK):
        self.rect(x0, y0, x1, y1, WHITE)
        self.frame(x0, y0, x1, y1, BLACK)
        if lines:
            for y in range(y0 + 4, y1 - 3, 4):
                self.rect(x0 + 3, y, x1 - 3, y + 1, colour)

    def arrow_down(self, x, y0, y1, c):
        self.rect(x - 1, y0, x + 2, y1 - 6, c)
        for i in range(7):
            self.rect(x - 6 + i, y1 - 7 + i, x + 7 - i, y1 - 6 + i, c)

    def arrow_up(self, x, y0, y1, c):
        self.rect(x - 1, y0 + 6, x + 2, y1, c)
        for i in range(7):
            self.rect(x - i, y0 + i, x + i + 1, y0 + i + 1, c)

    def save(self, path):
        raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in self.px)
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def printer(p, top):
    """A printer seen from the front: body, paper slot and control light."""
    p.rect(10, top, 102, top + 40, GREY)
    p.frame(10, top, 102, top + 40, DARK)
    p.rect(22, top + 8, 90, top + 12, DARK)
    p.rect(88, top + 28, 94, top + 32, GREEN)


def main(folder):
    main1 = Picture(112, 112, LIGHT)  # the printer with its input tray
    main1.rect(24, 20, 88, 60, (200, 200, 210))
    main1.frame(24, 20, 88, 60, DARK)
    printer(main1, 60)
    main1.save(folder + "/DPLXMAIN1.png")
    # The printer with a delivered sheet above it, its blank back up (the
    # overlay 6 shows the printed side instead).
    main2 = Picture(112, 112, LIGHT)
    printer(main2, 60)
    main2.rect(6, 6, 56, 34, (200, 200, 210))
    main2.frame(6, 6, 56, 34, BLACK)
    main2.rect(4, 36, 58, 38, DARK)
    main2.save(folder + "/DPLXMAIN2.png")

    def overlay(w, h):
        return Picture(w, h, KEY)
    # 1: a sheet printed on its upper side.
    o = overlay(44, 56)
    o.sheet(2, 2, 40, 52, True)
    o.save(folder + "/DPLX1.png")
    # 2: a sheet printed on its lower side: its back shows through.
    o = overlay(34, 44)
    o.sheet(2, 2, 30, 40, True, (170, 170, 200))
    o.rect(6, 30, 26, 34, BLUE)
    o.save(folder + "/DPLX2.png")
    # 3: turn the stack with the blank side up.
    o = overlay(26, 56)
    o.arrow_up(12, 4, 50, GREEN)
    o.save(folder + "/DPLX3.png")
    # 4: turn the stack with the blank side down.
    o = overlay(26, 56)
    o.arrow_down(12, 4, 50, RED)
    o.save(folder + "/DPLX4.png")
    # 5: the stack of sheets in the input tray.
    o = overlay(72, 54)
    for i in range(4):
        o.sheet(11 - 3 * i, 2 + 3 * i, 41 - 3 * i, 40 + 3 * i, False)
    o.save(folder + "/DPLX5.png")
    # 6 (placed at 1, 1): the delivered sheet, printed side up.
    o = overlay(58, 36)
    o.sheet(5, 5, 55, 33, True)
    o.save(folder + "/DPLX6.png")
    # 7 (placed at 1, 1): the way out of the printer to the output tray.
    o = overlay(100, 60)
    o.arrow_up(80, 10, 58, BLUE)
    o.rect(60, 10, 80, 12, BLUE)
    o.save(folder + "/DPLX7.png")

    # Book binding: two pages side by side; tablet: one above the other.
    b = Picture(96, 96, LIGHT)
    b.sheet(8, 16, 48, 80, True)
    b.sheet(48, 16, 88, 80, True)
    b.rect(47, 14, 49, 82, BLUE)
    b.save(folder + "/BINDING1.png")
    t = Picture(96, 96, LIGHT)
    t.sheet(16, 8, 80, 48, True)
    t.sheet(16, 48, 80, 88, True)
    t.rect(14, 47, 82, 49, BLUE)
    t.save(folder + "/BINDING2.png")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/pictures")
