#!/usr/bin/env python3
"""The pictures of the editor's road test, computed here from the written
rules alone; road.golden is its output. The test reruns this script when
python3 is present and requires the same text, so the goldens cannot drift
from this computation.

The photo (320 x 240, written by the test from the same formula): red
x * 255 / 320, green y * 255 / 240, blue (x + y) * 255 / 560 (whole-number
divisions), a disc of (250, 240, 30) where (x - 120)^2 + (y - 100)^2 <= 40^2,
and five black bars 10 wide from x = 70 + 30 i, y 130 to 149.

The road: the rectangle (60, 40) to (220, 160) cut out (160 x 120) and
reduced to the phone's 101 x 64 with a tent filter, rows first: for an
output position i of a length reduced from n to m, scale = n / m, centre =
(i + 0.5) * scale - 0.5, the source positions j from floor(centre - scale)
+ 1 to ceil(centre + scale) - 1 (inside the picture) weigh max(0, 1 - |j -
centre| / scale), each weight divided by their sum and kept as a 32-bit
float; the sums are 32-bit floats, each product and addition rounded so, a
byte int(sum + 0.5) held to 0..255. The grey of a colour is (77 r + 150 g +
29 b + 128) >> 8; black and white with contrast position 19 and brightness
21 by the rules of floyd_steinberg_goldens.py. A stroke of the black pen
makes row 32 from x 10 to 89 black. The phone gets it as a BMP: file header
(size, offset 62), the 40-byte header (101 x 64, one plane, 1 bit, no
compression, 1024 bytes of pixels, no resolution, 2 colours), the palette
white then black, the rows from the bottom, a set bit for black, each row
padded with zero bits to 16 bytes.
"""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from floyd_steinberg_goldens import black_and_white  # noqa: E402

PHOTO_W, PHOTO_H = 320, 240
CUT = (60, 40, 220, 160)
PHONE_W, PHONE_H = 101, 64


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def photo():
    rows = []
    for y in range(PHOTO_H):
        row = []
        for x in range(PHOTO_W):
            c = (x * 255 // PHOTO_W, y * 255 // PHOTO_H, (x + y) * 255 // (PHOTO_W + PHOTO_H))
            if (x - 120) ** 2 + (y - 100) ** 2 <= 40 ** 2:
                c = (250, 240, 30)
            if 130 <= y < 150 and any(70 + 30 * i <= x < 80 + 30 * i for i in range(5)):
                c = (0, 0, 0)
            row.append(c)
        rows.append(row)
    return rows


def taps(n, m):
    """(first source position, weights) of each output position."""
    import math
    scale = n / m
    radius = max(scale, 1.0)
    out = []
    for i in range(m):
        centre = (i + 0.5) * scale - 0.5
        lo = max(0, math.floor(centre - radius) + 1)
        hi = min(n - 1, math.ceil(centre + radius) - 1)
        w = [max(0.0, 1.0 - abs(j - centre) / radius) for j in range(lo, hi + 1)]
        total = sum(w)
        if total <= 0:
            out.append((min(max(round(centre), 0), n - 1), [1.0]))
        else:
            out.append((lo, [f32(t / total) for t in w]))
    return out


def to_byte(v):
    return max(0, min(255, int(f32(v + 0.5))))


def reduce(rows, width, height):
    row_taps = taps(len(rows), height)
    column_taps = taps(len(rows[0]), width)
    out = []
    for first, weights in row_taps:
        sums = [[0.0, 0.0, 0.0] for _ in rows[0]]
        for k, weight in enumerate(weights):
            for x, c in enumerate(rows[first + k]):
                s = sums[x]
                for ch in range(3):
                    s[ch] = f32(s[ch] + f32(weight * c[ch]))
        line = []
        for cfirst, cweights in column_taps:
            v = [0.0, 0.0, 0.0]
            for k, weight in enumerate(cweights):
                for ch in range(3):
                    v[ch] = f32(v[ch] + f32(weight * sums[cfirst + k][ch]))
            line.append(tuple(to_byte(v[ch]) for ch in range(3)))
        out.append(line)
    return out


def grey(c):
    return (77 * c[0] + 150 * c[1] + 29 * c[2] + 128) >> 8


def bmp(rows):
    w, h = len(rows[0]), len(rows)
    stride = (w + 31) // 32 * 4
    pixels = b""
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, v in enumerate(row):
            if v == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        pixels += bytes(bits)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 1, 0, len(pixels), 0, 0, 2, 0)
    palette = bytes([255, 255, 255, 0, 0, 0, 0, 0])
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def main():
    left, top, right, bottom = CUT
    cut = reduce([row[left:right] for row in photo()[top:bottom]], PHONE_W, PHONE_H)
    bw = black_and_white([[grey(c) for c in row] for row in cut], 19, 21)
    drawn = [list(row) for row in bw]
    for x in range(10, 90):
        drawn[32][x] = 0
    print("cut %d %d" % (PHONE_W, PHONE_H))
    for row in cut:
        print(" ".join("%02x%02x%02x" % c for c in row))
    print("blackwhite %d %d" % (PHONE_W, PHONE_H))
    for row in bw:
        print("".join("1" if v else "0" for v in row))
    print("bmp")
    data = bmp(drawn).hex()
    for i in range(0, len(data), 128):
        print(data[i:i + 128])


if __name__ == "__main__":
    main()
