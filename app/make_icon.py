#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Draws the program's 16 x 16, 16-colour icon (an eyedropper with a drop) and prints it as the
# form definition's Icon.Data block. Run it after changing the picture and paste the output
# into Unit1.dfm.
import struct

# The classic 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# One character a pixel; '.' is transparent.
KEYS = {'K': 0, 'M': 1, 'N': 4, 'S': 7, 'G': 8, 'R': 9, 'B': 12, 'A': 14, 'W': 15}
PICTURE = [
    "..........KKKK..",
    ".........KRRRMK.",
    "........KRWRRRMK",
    "........KRRRRRMK",
    "......KKKRRRRMK.",
    ".....KSGGKMMMK..",
    "....KWAASGK.K...",
    "...KWAASK.GK....",
    "..KWAASK..KK....",
    ".KWAASK.........",
    ".KAASK..........",
    "KNBSK...........",
    "KBNK............",
    ".KK.......B.....",
    ".........BBB....",
    "..........B.....",
]


def icon_bytes():
    size = 16
    pixels = [[KEYS.get(c) for c in row] for row in PICTURE]
    assert len(pixels) == size and all(len(row) == size for row in pixels)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    colours = bytearray()
    mask = bytearray()
    for row in reversed(pixels):
        for x in range(0, size, 2):
            high, low = (row[x] or 0), (row[x + 1] or 0)
            colours.append(high << 4 | low)
        bits = 0
        for x, index in enumerate(row):
            if index is None:
                bits |= 1 << (15 - x)
        mask += struct.pack(">H", bits) + b"\0\0"
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0,
                         len(colours) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(colours) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    data = icon_bytes().hex().upper()
    print("  Icon.Data = {")
    for start in range(0, len(data), 64):
        print("    " + data[start:start + 64] + ("}" if start + 64 >= len(data) else ""))


if __name__ == "__main__":
    main()
