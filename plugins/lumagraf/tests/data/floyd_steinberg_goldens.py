#!/usr/bin/env python3
"""Black-and-white goldens, computed here from the written rules alone.

Prints the cases to standard output; floyd_steinberg.golden is its output.
The test reruns this script when python3 is present and requires the same
text, so the goldens cannot drift from this computation.

Rules: the contrast factor is 10 ** ((position - 20) * 0.05), the brightness
is position - 20. Each grey value p becomes v = brightness * 12 +
contrast * (p - 128), held to -128..127, then int(v + 128). Then, row by row
from the top and left to right in each row, a pixel of value old becomes 255
when old >= 128, else 0; its error e = old - new, when not 0, goes to the
right neighbour (7/16), the pixel below (5/16), below right (1/16) and below
left (3/16), each share int(e * weight) truncated toward zero and added with
the result held to 0..255, only to neighbours inside the picture.
"""


def tone(p, contrast, brightness):
    v = brightness * 12 + contrast * (p - 128)
    v = max(-128.0, min(127.0, v))
    return int(v + 128)


def add(rows, i, j, share):
    rows[i][j] = max(0, min(255, rows[i][j] + share))


def black_and_white(pixels, contrast_position, brightness_position):
    contrast = 10 ** ((contrast_position - 20) * 0.05)
    brightness = brightness_position - 20
    rows = [[tone(p, contrast, brightness) for p in row] for row in pixels]
    h, w = len(rows), len(rows[0])
    for i in range(h):
        for j in range(w):
            old = rows[i][j]
            new = 255 if old >= 128 else 0
            rows[i][j] = new
            e = old - new
            if e == 0:
                continue
            if j < w - 1:
                add(rows, i, j + 1, int(e * 7 / 16))
            if i < h - 1:
                add(rows, i + 1, j, int(e * 5 / 16))
                if j < w - 1:
                    add(rows, i + 1, j + 1, int(e * 1 / 16))
                if j > 0:
                    add(rows, i + 1, j - 1, int(e * 3 / 16))
    return rows


def noise(w, h, seed):
    rows = []
    for _ in range(h):
        row = []
        for _ in range(w):
            seed = (seed * 1103515245 + 12345) % 2 ** 31
            row.append(seed >> 23)
        rows.append(row)
    return rows


def cases():
    gradient = [[(x * 16 + y * 3) % 256 for x in range(16)] for y in range(8)]
    grain = noise(13, 9, 2024)
    # Values beside the threshold and at both ends, where shares saturate.
    edges = [[127, 128, 0, 255, 129], [255, 0, 126, 130, 1], [254, 2, 128, 127, 253], [64, 192, 100, 156, 128]]
    yield "gradient-neutral", gradient, 20, 20
    yield "grain-neutral", grain, 20, 20
    yield "grain-contrast-0", grain, 0, 20
    yield "grain-contrast-40", grain, 40, 20
    yield "grain-brightness-0", grain, 20, 0
    yield "grain-brightness-40", grain, 20, 40
    yield "grain-7-33", grain, 7, 33
    yield "grain-31-12", grain, 31, 12
    yield "edges-neutral", edges, 20, 20
    yield "one-row", [noise(17, 1, 5)[0]], 20, 20
    yield "one-column", [[v] for v in noise(11, 1, 9)[0]], 24, 18
    yield "mid-grey-brighter", [[128] * 6 for _ in range(3)], 20, 40
    yield "mid-grey-darker", [[128] * 6 for _ in range(3)], 20, 0


def main():
    print("# Written by floyd_steinberg_goldens.py; do not edit.")
    print("# case <name> <width> <height> <contrast position> <brightness position>,")
    print("# then the input rows and the expected rows.")
    for name, pixels, contrast, brightness in cases():
        print("case %s %d %d %d %d" % (name, len(pixels[0]), len(pixels), contrast, brightness))
        for row in pixels:
            print(" ".join(str(p) for p in row))
        for row in black_and_white(pixels, contrast, brightness):
            print(" ".join(str(p) for p in row))


if __name__ == "__main__":
    main()
