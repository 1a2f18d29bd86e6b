#!/usr/bin/python3
# Generates the images of the text test games (PNG files in this folder).
# Run from anywhere when the images must change; the goldens made from them
# then have to be regenerated too (see tests/ENGINE/TextFrameTest.cpp).
#
#   line.png   8x10 with alpha: a yellow triangle pointing down (line glyph)
#   page.png   10x10 with alpha: a cyan square with a dark centre (page glyph)
#   window.png 152x44 with alpha: a dark half-transparent message window

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Image:
    """An RGBA picture that writes itself as a PNG (no imaging library)."""

    def __init__(self, size, colour):
        self.width, self.height = size
        self.pixels = [[colour] * self.width for _ in range(self.height)]

    def putpixel(self, position, colour):
        x, y = position
        self.pixels[y][x] = colour

    def png(self):
        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
        rows = b''.join(b'\0' + bytes(v for pixel in row for v in pixel) for row in self.pixels)
        header = struct.pack('>IIBBBBB', self.width, self.height, 8, 6, 0, 0, 0)
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows, 9)) +
                chunk(b'IEND', b''))


def save(image, name):
    with open(os.path.join(HERE, name), 'wb') as file:
        file.write(image.png())


def line_glyph():
    image = Image((8, 10), (0, 0, 0, 0))
    for y in range(8):
        for x in range(y // 2, 8 - y // 2):
            image.putpixel((x, y + 1), (255, 230, 40, 255))
    return image


def page_glyph():
    image = Image((10, 10), (40, 220, 230, 255))
    for y in range(3, 7):
        for x in range(3, 7):
            image.putpixel((x, y), (20, 40, 60, 255))
    return image


def message_window():
    return Image((152, 44), (10, 10, 30, 170))


save(line_glyph(), 'line.png')
save(page_glyph(), 'page.png')
save(message_window(), 'window.png')
