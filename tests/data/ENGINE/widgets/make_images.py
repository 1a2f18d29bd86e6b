#!/usr/bin/python3
# Generates the slider images of the widget test games (PNG files in this
# folder) with nothing but the standard library. Run from anywhere when the
# images must change; the goldens made from them then have to be
# regenerated too (see tests/ENGINE/WidgetFrameTest.cpp).
#
#   track_h.png   100x10: a grey track with a dark frame (horizontal slider)
#   knob_h.png    10x16: an orange knob with a dark frame
#   track_v.png   10x80: the track of the vertical slider
#   knob_v.png    16x10: its knob, blue

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def save(name, width, height, colour_at):
    rows = b''
    for y in range(height):
        rows += b'\0' + b''.join(bytes(colour_at(x, y, width, height)) for x in range(width))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b'')
    with open(os.path.join(HERE, name), 'wb') as out:
        out.write(png)


def framed(inside):
    def colour_at(x, y, width, height):
        if x in (0, width - 1) or y in (0, height - 1):
            return (40, 40, 40)
        return inside
    return colour_at


save('track_h.png', 100, 10, framed((170, 170, 170)))
save('knob_h.png', 10, 16, framed((240, 140, 40)))
save('track_v.png', 10, 80, framed((170, 170, 170)))
save('knob_v.png', 16, 10, framed((60, 110, 220)))
