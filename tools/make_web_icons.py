#!/usr/bin/env python3
"""Draws the installed web app's icons from the program's icon file.

    make_web_icons.py ICON.ico FOLDER

The icon's 32 x 32 picture is enlarged by whole pixels, so that it stays as
sharp as the program's own icon, into compressed palette PNGs of a few KB:

    icon-192.png          192 x 192, transparent ground
    icon-512.png          512 x 512, transparent ground
    icon-maskable.png     512 x 512, black ground, the picture inside the
                          middle 80 % that a launcher's mask always keeps
    apple-touch-icon.png  180 x 180, black ground (iOS shows no transparency)

Only the Python standard library is used.
"""
import os
import struct
import sys
import zlib

BLACK = (0, 0, 0)

# name, side, scale of the 32 x 32 picture, ground (None: transparent)
ICONS = [
    ("icon-192.png", 192, 6, None),
    ("icon-512.png", 512, 16, None),
    ("icon-maskable.png", 512, 12, BLACK),
    ("apple-touch-icon.png", 180, 5, BLACK),
]


def read_icon(path):
    """The first image of a 4-bit .ico file: rows top down of (r, g, b) or None."""
    with open(path, "rb") as source:
        data = source.read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1 or count < 1:
        raise ValueError(f"{path}: not an icon file")
    offset = struct.unpack_from("<I", data, 6 + 12)[0]
    header_size, width, double_height, _, bits = struct.unpack_from("<IiiHH", data, offset)
    height = double_height // 2
    if bits != 4:
        raise ValueError(f"{path}: a {bits}-bit image; this reads 4-bit ones")
    palette_at = offset + header_size
    palette = [tuple(data[palette_at + 4 * i + 2 - c] for c in range(3)) for i in range(16)]
    colour_row = (width * 4 + 31) // 32 * 4
    mask_row = (width + 31) // 32 * 4
    colours_at = palette_at + 16 * 4
    mask_at = colours_at + colour_row * height
    rows = []
    for y in range(height - 1, -1, -1):  # stored bottom up
        row = []
        for x in range(width):
            byte = data[colours_at + y * colour_row + x // 2]
            index = byte >> 4 if x % 2 == 0 else byte & 0x0F
            masked = data[mask_at + y * mask_row + x // 8] & (0x80 >> (x % 8))
            row.append(None if masked else palette[index])
        rows.append(row)
    return rows


def draw(picture, side, scale, ground):
    """The picture enlarged by scale and centred on a side x side square."""
    margin_x = (side - len(picture[0]) * scale) // 2
    margin_y = (side - len(picture) * scale) // 2
    rows = []
    for y in range(side):
        py = (y - margin_y) // scale if y >= margin_y else -1
        row = []
        for x in range(side):
            px = (x - margin_x) // scale if x >= margin_x else -1
            inside = 0 <= py < len(picture) and 0 <= px < len(picture[0])
            pixel = picture[py][px] if inside else None
            row.append(ground if pixel is None else pixel)
        rows.append(row)
    return rows


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(rows):
    """A palette PNG of the fewest bits per pixel, transparency in tRNS."""
    colours = []
    for row in rows:
        for pixel in row:
            if pixel not in colours:
                colours.append(pixel)
    colours.sort(key=lambda pixel: pixel is not None)  # transparent first: one tRNS entry
    depth = next(bits for bits in (1, 2, 4, 8) if len(colours) <= 1 << bits)
    index = {pixel: i for i, pixel in enumerate(colours)}
    per_byte = 8 // depth
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter: best for palette images
        for start in range(0, len(row), per_byte):
            byte = 0
            for pixel in row[start:start + per_byte]:
                byte = (byte << depth) | index[pixel]
            byte <<= depth * (per_byte - len(row[start:start + per_byte]))
            raw.append(byte)
    width, height = len(rows[0]), len(rows)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, 3, 0, 0, 0))
    out += chunk(b"PLTE", b"".join(bytes(pixel or BLACK) for pixel in colours))
    if None in colours:
        out += chunk(b"tRNS", b"\x00")
    out += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += chunk(b"IEND", b"")
    return out


def main():
    if len(sys.argv) != 3:
        print("usage: make_web_icons.py ICON.ico FOLDER", file=sys.stderr)
        return 2
    picture = read_icon(sys.argv[1])
    for name, side, scale, ground in ICONS:
        with open(os.path.join(sys.argv[2], name), "wb") as target:
            target.write(png(draw(picture, side, scale, ground)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
