#!/usr/bin/env python3
"""Writes the decoder test's small pictures and their reference pixels.

BMP and PNG files are written byte by byte here; the GIF, JPEG and TIFF
files are converted from the reference pictures with ImageMagick's
`convert`. Each reference picture is a plain PPM (P3) file. Run it in this
folder; the files are kept in the repository, so the tests need neither
Python nor ImageMagick.
"""

import os
import struct
import subprocess
import zlib

W, H = 7, 5  # an odd width pads every BMP row


def colour(x, y):
    return ((x * 37 + y * 11) % 256, (x * 13 + y * 71 + 40) % 256, (x * 91 + y * 29 + 7) % 256)


PAL2 = [(0, 0, 128), (255, 255, 0)]
PAL16 = [((i * 17) % 256, (255 - i * 16) % 256, (i * 53) % 256) for i in range(16)]
PAL256 = [((i * 7) % 256, (i * 101) % 256, (255 - i) % 256) for i in range(256)]


def index(x, y, n):
    return (x + 3 * y) % n if n > 2 else (x + y) % 2


def pixels_of(kind):
    if kind == "colour":
        return [[colour(x, y) for x in range(W)] for y in range(H)]
    pal = {"mono": PAL2, "pal16": PAL16, "pal256": PAL256}[kind]
    return [[pal[index(x, y, len(pal))] for x in range(W)] for y in range(H)]


def smooth(w=16, h=16):
    return [[(x * 12 + 30, y * 12 + 20, 200 - (x + y) * 5) for x in range(w)] for y in range(h)]


def write_ppm(name, rows):
    with open(name, "w") as f:
        f.write("P3\n%d %d\n255\n" % (len(rows[0]), len(rows)))
        for row in rows:
            f.write(" ".join("%d %d %d" % p for p in row) + "\n")


def bmp(name, bits, rows, palette=None, indexes=None, top_down=False, rle8=False, alpha=None):
    w, h = len(rows[0]), len(rows)
    stride = (w * bits + 31) // 32 * 4
    order = range(h) if top_down else range(h - 1, -1, -1)
    data = b""
    if rle8:
        # Each row as runs of one pixel and an end-of-line, then end of picture.
        for y in order:
            for x in range(w):
                data += bytes([1, indexes[y][x]])
            data += b"\x00\x00"
        data = data[:-2] + b"\x00\x01"
    else:
        for y in order:
            row = bytearray(stride)
            for x in range(w):
                if bits == 24 or bits == 32:
                    r, g, b = rows[y][x]
                    px = bytes([b, g, r]) + (bytes([alpha[y][x] if alpha else 0]) if bits == 32 else b"")
                    row[x * (bits // 8):(x + 1) * (bits // 8)] = px
                elif bits == 8:
                    row[x] = indexes[y][x]
                elif bits == 4:
                    row[x // 2] |= indexes[y][x] << (4 if x % 2 == 0 else 0)
                else:
                    row[x // 8] |= indexes[y][x] << (7 - x % 8)
            data += bytes(row)
    entries = len(palette) if palette else 0
    header_size = 124 if alpha else 40
    if alpha:
        masks = struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
        info = struct.pack("<IiiHHIIiiII", header_size, w, h, 1, bits, 3, len(data), 2835, 2835, 0, 0)
        info += masks + b"sRGB" + bytes(124 - len(info) - len(masks) - 4)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, w, -h if top_down else h, 1, bits, 1 if rle8 else 0,
                           len(data), 2835, 2835, entries, 0)
    pal = b"".join(bytes([b, g, r, 0]) for r, g, b in (palette or []))
    offset = 14 + len(info) + len(pal)
    with open(name, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + pal + data)


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(name, rows, colour_type, palette=None, indexes=None, alpha=None, w=None, h=None):
    w = w or len(rows[0])
    h = h or len(rows)
    raw = b""
    for y in range(len(rows)):
        raw += b"\x00"
        for x in range(len(rows[0])):
            if colour_type == 2:
                raw += bytes(rows[y][x])
            elif colour_type == 6:
                raw += bytes(rows[y][x]) + bytes([alpha[y][x]])
            elif colour_type == 0:
                raw += bytes([rows[y][x][0]])
            else:
                raw += bytes([indexes[y][x]])
    body = png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0))
    if palette:
        body += png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    body += png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b"")
    with open(name, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + body)


def convert(*args):
    subprocess.run(["convert", *args], check=True)


def main():
    idx = {n: [[index(x, y, n) for x in range(W)] for y in range(H)] for n in (2, 16, 256)}
    for kind in ("colour", "mono", "pal16", "pal256"):
        write_ppm("ref-%s.ppm" % kind, pixels_of(kind))
    write_ppm("ref-smooth.ppm", smooth())
    # Turned a quarter clockwise, as a viewer shows a photo marked "right, top".
    turned = [list(row) for row in zip(*smooth()[::-1])]
    write_ppm("ref-smooth-turned.ppm", turned)
    write_ppm("ref-bw.ppm", [[(255, 255, 255) if index(x, y, 2) else (0, 0, 0) for x in range(W)] for y in range(H)])
    grey = [[(v, v, v) for v in (x * 30 + y * 6 for x in range(W))] for y in range(H)]
    write_ppm("ref-grey.ppm", grey)
    # Half of the pixels transparent, a quarter half transparent: over white.
    alpha = [[(0, 128, 255, 255)[(x + y) % 4] for x in range(W)] for y in range(H)]
    over = [[tuple((c * a + 255 * (255 - a) + 127) // 255 for c in colour(x, y)) for x, a in enumerate(arow)]
            for y, arow in enumerate(alpha)]
    write_ppm("ref-colour-over-white.ppm", over)

    bmp("bmp-1bit.bmp", 1, pixels_of("mono"), PAL2, idx[2])
    bmp("bmp-4bit.bmp", 4, pixels_of("pal16"), PAL16, idx[16])
    bmp("bmp-8bit.bmp", 8, pixels_of("pal256"), PAL256, idx[256])
    bmp("bmp-8bit-rle.bmp", 8, pixels_of("pal256"), PAL256, idx[256], rle8=True)
    bmp("bmp-24bit.bmp", 24, pixels_of("colour"))
    bmp("bmp-24bit-top-down.bmp", 24, pixels_of("colour"), top_down=True)
    bmp("bmp-32bit.bmp", 32, pixels_of("colour"))
    bmp("bmp-32bit-alpha.bmp", 32, pixels_of("colour"), alpha=alpha)

    png("png-rgb.png", pixels_of("colour"), 2)
    png("png-grey.png", grey, 0)
    png("png-palette.png", pixels_of("pal16"), 3, PAL16, idx[16])
    png("png-rgba.png", pixels_of("colour"), 6, alpha=alpha)

    convert("ref-pal256.ppm", "gif-first-frame-a.gif")
    convert("ref-pal256.ppm", "-negate", "gif-first-frame-b.gif")
    convert("gif-first-frame-a.gif", "gif-first-frame-b.gif", "-loop", "0", "gif-animated.gif")
    os.remove("gif-first-frame-a.gif")
    os.remove("gif-first-frame-b.gif")
    convert("ref-pal16.ppm", "gif-palette.gif")
    convert("ref-smooth.ppm", "-quality", "95", "-sampling-factor", "1x1", "jpeg-colour.jpg")
    convert("ref-grey.ppm", "-colorspace", "gray", "-quality", "95", "jpeg-grey.jpg")
    # The same JPEG with an Exif orientation mark 6 ("right, top") after its start.
    with open("jpeg-colour.jpg", "rb") as f:
        jpeg = f.read()
    tiff = b"II*\x00" + struct.pack("<I", 8) + struct.pack("<HHHIHHI", 1, 0x0112, 3, 1, 6, 0, 0)
    app1 = b"Exif\x00\x00" + tiff
    with open("jpeg-orientation-mark.jpg", "wb") as f:
        f.write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + jpeg[2:])
    convert("ref-colour.ppm", "-compress", "lzw", "tiff-rgb-lzw.tif")
    convert("ref-pal16.ppm", "-type", "Palette", "-compress", "none", "tiff-palette.tif")
    convert("ref-bw.ppm", "-monochrome", "-compress", "group4", "tiff-bilevel.tif")

    # Headers that claim huge pictures, with nothing or little behind them.
    bmp_header = struct.pack("<IiiHHIIiiII", 40, 16000, 16000, 1, 24, 0, 0, 0, 0, 0, 0)
    with open("huge.bmp", "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + 64, 0, 0, 54) + bmp_header + bytes(64))
    # Stored top down (negative height): 13000000 x 5 pixels, 260 MB.
    bmp_header = struct.pack("<IiiHHIIiiII", 40, 13000000, -5, 1, 24, 0, 0, 0, 0, 0, 0)
    with open("huge-top-down.bmp", "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + 64, 0, 0, 54) + bmp_header + bytes(64))
    png("huge.png", [[(1, 2, 3)]], 2, w=60000, h=60000)
    with open("huge.gif", "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0, 0, 0)
                + b"," + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0) + b"\x02\x02\x4c\x01\x00;")
    with open("huge.jpg", "wb") as f:
        sof = b"\xff\xc0" + struct.pack(">HBHHB", 17, 8, 65000, 65000, 3) + b"\x01\x11\x00\x02\x11\x00\x03\x11\x00"
        sos = b"\xff\xda" + struct.pack(">HB", 12, 3) + b"\x01\x00\x02\x11\x03\x11" + b"\x00\x3f\x00"
        f.write(b"\xff\xd8" + sof + sos + b"\xff\xd9")
    # A little-endian TIFF with one strip of 100000 x 100000 RGB pixels.
    entries = [(256, 4, 1, 100000), (257, 4, 1, 100000), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 1, 8), (277, 3, 1, 3), (278, 4, 1, 100000), (279, 4, 1, 16)]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        ifd += struct.pack("<HHII", tag, kind, count, value) if kind == 4 else \
            struct.pack("<HHIHH", tag, kind, count, value, 0)
    with open("huge.tif", "wb") as f:
        f.write(b"II*\x00" + struct.pack("<I", 24) + bytes(16) + ifd + struct.pack("<I", 0))


if __name__ == "__main__":
    main()
