#!/usr/bin/python3
# Generates the images of the layer test games (PNG files in this folder).
# Run from anywhere when the images must change; the goldens made from them
# then have to be regenerated too (see tests/ENGINE/LayerFrameTest.cpp).
#
#   bg.png          160x120 colour: cells of 20 pixels shading from blue to
#                   green, with grid lines
#   arrow.png       40x30 with alpha: an orange arrow pointing right, a notch at
#                   its top left, a half-transparent blue strip at the bottom
#   bar.png         101x21 colour, odd width: the anchor x is 50
#   tile.png        48x48 colour: a warm square with a cold stripe
#   glow.png        48x48 with alpha: white fading to transparent at the edges
#   stripes.png     40x30 colour: four vertical bands
#   ring.png        40x40 with alpha: an opaque green ring, fully transparent
#                   inside, corners at alpha 100
#   mask.png        40x30 grey: a ramp from 0 at the left to 255 at the right
#   mask_small.png  20x15 grey: a mask of the wrong size for arrow.png
#   mask_colour.png 40x30 colour: not usable as a mask

import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def save(image, name):
    image.save(os.path.join(HERE, name), optimize=True)


def background():
    image = Image.new('RGB', (160, 120))
    for y in range(120):
        for x in range(160):
            if x % 20 == 0 or y % 20 == 0:
                image.putpixel((x, y), (90, 90, 90))
            else:
                i, j = x // 20, y // 20
                image.putpixel((x, y), (i * 16, 50 + j * 24, 170 - i * 10))
    return image


def arrow():
    image = Image.new('RGBA', (40, 30), (0, 0, 0, 0))
    for y in range(30):
        for x in range(40):
            shaft = 8 <= y < 18 and x < 26
            head = x >= 26 and abs(y - 13) <= (39 - x) * 13 // 13 and abs(y - 13) <= 13
            notch = x < 8 and y < 12
            if (shaft or head) and not notch:
                image.putpixel((x, y), (255, 140, 0, 255))
            elif y >= 24:
                image.putpixel((x, y), (30, 60, 255, 128))
    return image


def bar():
    image = Image.new('RGB', (101, 21))
    for y in range(21):
        for x in range(101):
            image.putpixel((x, y), (220, 220, 40) if x < 50 else (200, 40, 160))
    return image


def tile():
    image = Image.new('RGB', (48, 48))
    for y in range(48):
        for x in range(48):
            image.putpixel((x, y), (60, 170, 230) if 18 <= x < 30 else (230, 150, 70))
    return image


def glow():
    image = Image.new('RGBA', (48, 48))
    for y in range(48):
        for x in range(48):
            d = max(abs(2 * x - 47), abs(2 * y - 47))
            image.putpixel((x, y), (255, 255, 255, max(0, 255 - d * 5)))
    return image


def stripes():
    colours = [(250, 60, 60), (250, 230, 60), (60, 220, 90), (90, 120, 250)]
    image = Image.new('RGB', (40, 30))
    for y in range(30):
        for x in range(40):
            image.putpixel((x, y), colours[x // 10])
    return image


def ring():
    image = Image.new('RGBA', (40, 40), (0, 0, 0, 0))
    for y in range(40):
        for x in range(40):
            r2 = (2 * x - 39) ** 2 + (2 * y - 39) ** 2
            if r2 < 24 ** 2:
                continue
            alpha = 255 if r2 < 39 ** 2 else 100
            image.putpixel((x, y), (40, 200, 80, alpha))
    return image


def ramp(width, height):
    image = Image.new('L', (width, height))
    for y in range(height):
        for x in range(width):
            image.putpixel((x, y), x * 255 // (width - 1))
    return image


save(background(), 'bg.png')
save(arrow(), 'arrow.png')
save(bar(), 'bar.png')
save(tile(), 'tile.png')
save(glow(), 'glow.png')
save(stripes(), 'stripes.png')
save(ring(), 'ring.png')
save(ramp(40, 30), 'mask.png')
save(ramp(20, 15), 'mask_small.png')
save(ramp(40, 30).convert('RGB'), 'mask_colour.png')
