"""Draws the game's icons (a plane climbing over the sky, its contrail behind it) as PNG files."""
import math
import struct
import sys
import zlib


def png(path, size):
    def inside_plane(x, y):
        # A dart shape pointing up and to the right, in a unit square.
        cx, cy = x - 0.58, y - 0.42
        c, s = math.cos(-0.7), math.sin(-0.7)
        u, v = c * cx - s * cy, s * cx + c * cy
        return v < 0.22 and abs(u) < (0.22 - v) * 0.55 and v > -0.22 + abs(u) * 0.35

    def in_trail(x, y):
        d = abs((x - 0.12) - (1.0 - y - 0.12) * 1.0) / math.sqrt(2.0)
        return d < 0.035 and x < 0.52 and y > 0.48

    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            x, y = (i + 0.5) / size, (j + 0.5) / size
            top = (0x3a, 0x7b, 0xc8)
            bottom = (0x9f, 0xd3, 0xf2)
            col = tuple(int(a + (b - a) * y) for a, b in zip(top, bottom))
            if in_trail(x, y):
                col = (0xf4, 0xf8, 0xfc)
            if inside_plane(x, y):
                col = (0xff, 0xff, 0xff)
            row += bytes(col)
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", raw))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    for n in (192, 512):
        png(f"{sys.argv[1]}/icon-{n}.png", n)
