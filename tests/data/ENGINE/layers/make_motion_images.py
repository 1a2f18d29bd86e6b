#!/usr/bin/python3
# Generates the images of the transition and animation test games (PNG files
# in this folder, beside those of make_images.py). Only the standard library
# is needed. The goldens made from them have to be regenerated when they
# change (see tests/ENGINE/TransitionFrameTest.cpp).
#
#   scene.png        160x120 colour: warm diagonal bands, the picture a
#                    transition reveals over bg.png
#   rule_ramp.png    160x120 grey: 0 at the left edge rising to 255 at the
#                    right, so a rule wipe runs from left to right
#   rule_tile.png    16x16 grey: (x + y) * 8, a small rule tiled over the
#                    screen into diagonal teeth
#   rule_colour.png  16x16 colour: not usable as a rule

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def save(name, width, height, channels, pixel):
    colour_type = {1: 0, 3: 2}[channels]
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            value = pixel(x, y)
            raw.extend(value if channels == 3 else (value,))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    header = struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0)
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + \
        chunk(b'IEND', b'')
    with open(os.path.join(HERE, name), 'wb') as out:
        out.write(png)


save('scene.png', 160, 120, 3,
     lambda x, y: (240, 120 + ((x + y) // 10 % 2) * 80, 40) if (x + y) // 10 % 3 else (250, 230, 200))
save('rule_ramp.png', 160, 120, 1, lambda x, y: x * 255 // 159)
save('rule_tile.png', 16, 16, 1, lambda x, y: (x + y) * 8)
save('rule_colour.png', 16, 16, 3, lambda x, y: (x * 16, y * 16, 128))
