#!/usr/bin/env python3
"""Draws the app's icons: a white die showing six on the table's green, as PNG files of the given sizes."""
import argparse
import struct
import zlib

GREEN = (11, 107, 72)
FELT = (18, 140, 96)
WHITE = (246, 243, 234)
PIP = (24, 24, 28)


def draw(size):
    pixels = bytearray()
    half = size / 2
    die = size * 0.62 / 2
    corner = die * 0.28
    pip = size * 0.055
    pips = [(sx * die * 0.5, sy * die * 0.55) for sx in (-1, 1) for sy in (-1, 0, 1)]
    for row in range(size):
        pixels.append(0)
        for col in range(size):
            x = col + 0.5 - half
            y = row + 0.5 - half
            colour = FELT if (x * x + y * y) < (half * 0.98) ** 2 else GREEN
            # The die: a square with rounded corners.
            dx = max(abs(x) - (die - corner), 0.0)
            dy = max(abs(y) - (die - corner), 0.0)
            if abs(x) < die and abs(y) < die and dx * dx + dy * dy < corner * corner:
                colour = WHITE
                if any((x - px) ** 2 + (y - py) ** 2 < pip * pip for px, py in pips):
                    colour = PIP
            pixels.extend(colour)
    return bytes(pixels)


def png(size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(draw(size), 9)) +
            chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True, help="folder for icon-SIZE.png")
    parser.add_argument("sizes", type=int, nargs="+")
    options = parser.parse_args()
    for size in options.sizes:
        with open(f"{options.out}/icon-{size}.png", "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
