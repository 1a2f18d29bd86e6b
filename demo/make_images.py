#!/usr/bin/python3
# Generates the demo game's images into demo/image/. Every picture is drawn
# here from gradients and shapes (the title with the Noto Serif CJK font of
# the fonts-noto-cjk package); run this script again after changing it.
#
#   bg_field.jpg    1280x720  evening sky over hills, with the sun
#   bg_room.jpg     1280x720  a room at night with a moonlit window
#   chara_a.png     320x600   a girl with long dark hair (alpha)
#   chara_b.png     320x600   a boy with light hair and a red coat (alpha)
#   logo.png        640x170   the title (alpha)
#   shade.png       640x360   blue night tint, shown at 200 % in multiply mode
#   glow.png        320x320   a warm glow for the add and screen modes (alpha)
#   sparkle.png     64x64     a star for the screen mode (alpha)
#   card.png        360x240   a small picture of the sea, colour only
#   card_mask.png   360x240   grey mask: a soft oval that fades the card out

import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'image')
FONT = '/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc'


def lerp(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def vertical_gradient(size, stops):
    """A gradient from top to bottom through (position, colour) stops."""
    width, height = size
    column = Image.new('RGB', (1, height))
    for y in range(height):
        t = y / (height - 1)
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if p0 <= t <= p1:
                column.putpixel((0, y), lerp(c0, c1, (t - p0) / (p1 - p0)))
                break
    return column.resize(size)


def radial(size, inner, outer, power=1.0):
    """A grey image, 255 at the centre falling to 0 at the edge of the oval."""
    width, height = size
    image = Image.new('L', size)
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            dx = (x + 0.5 - width / 2) / (width / 2)
            dy = (y + 0.5 - height / 2) / (height / 2)
            d = math.sqrt(dx * dx + dy * dy)
            t = min(1.0, max(0.0, (d - inner) / (outer - inner)))
            pixels[x, y] = int(255 * (1.0 - t) ** power)
    return image


def hills(draw, width, base, amplitude, period, phase, colour):
    points = [(0, 720)]
    for x in range(0, width + 1, 8):
        points.append((x, base - amplitude * math.sin(x / period + phase) - amplitude / 3 * math.sin(x / period * 2.7)))
    points.append((width, 720))
    draw.polygon(points, fill=colour)


def field():
    image = vertical_gradient((1280, 720), [(0.0, (24, 34, 92)), (0.45, (120, 90, 150)), (0.62, (250, 170, 110)),
                                           (1.0, (250, 210, 150))])
    haze = Image.new('RGB', (900, 600), (255, 236, 190))
    image.paste(haze, (910 - 450, 380 - 300), radial((900, 600), 0.0, 1.0, 2.5))
    draw = ImageDraw.Draw(image)
    draw.ellipse((860, 330, 960, 430), fill=(255, 244, 214))
    hills(draw, 1280, 470, 40, 160, 0.5, (88, 80, 120))
    hills(draw, 1280, 540, 50, 120, 2.0, (46, 70, 80))
    hills(draw, 1280, 620, 30, 90, 4.0, (28, 46, 50))
    return image


def room():
    image = vertical_gradient((1280, 720), [(0.0, (30, 26, 56)), (0.7, (58, 48, 84)), (0.7001, (70, 46, 40)),
                                           (1.0, (40, 26, 24))])
    draw = ImageDraw.Draw(image)
    for x in range(0, 1280, 96):
        draw.line((x, 504, x - 120, 720), fill=(52, 34, 30), width=3)
    # The window: night sky, the moon, the frame.
    draw.rectangle((780, 90, 1130, 400), fill=(14, 20, 52))
    draw.ellipse((980, 130, 1060, 210), fill=(236, 236, 210))
    draw.ellipse((1000, 122, 1072, 194), fill=(14, 20, 52))
    for star in [(820, 140), (870, 250), (930, 170), (1090, 300), (1010, 340), (840, 360)]:
        draw.ellipse((star[0] - 2, star[1] - 2, star[0] + 2, star[1] + 2), fill=(220, 220, 255))
    draw.rectangle((770, 80, 1140, 410), outline=(96, 70, 60), width=14)
    draw.line((955, 80, 955, 410), fill=(96, 70, 60), width=10)
    draw.line((770, 245, 1140, 245), fill=(96, 70, 60), width=10)
    # A lamp on a table.
    draw.rectangle((150, 430, 420, 450), fill=(90, 60, 44))
    draw.rectangle((270, 450, 300, 600), fill=(80, 52, 40))
    draw.polygon([(240, 330), (330, 330), (350, 400), (220, 400)], fill=(200, 170, 110))
    draw.rectangle((278, 400, 292, 430), fill=(60, 50, 40))
    return image


def character(hair, skin, cloth, accent, long_hair):
    """A standing figure drawn at twice the size and scaled down, so that its
    edges are smooth."""
    s = 2
    image = Image.new('RGBA', (320 * s, 600 * s), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)

    def box(x0, y0, x1, y1):
        return (x0 * s, y0 * s, x1 * s, y1 * s)

    def poly(points):
        return [(x * s, y * s) for x, y in points]

    if long_hair:
        draw.rounded_rectangle(box(92, 60, 228, 330), radius=60 * s, fill=hair)
    # Body: dress or coat, arms, legs.
    draw.polygon(poly([(120, 200), (200, 200), (250, 520), (70, 520)]), fill=cloth)
    draw.polygon(poly([(120, 200), (200, 200), (190, 260), (130, 260)]), fill=accent)
    draw.polygon(poly([(118, 210), (96, 380), (116, 384), (136, 230)]), fill=cloth)
    draw.polygon(poly([(202, 210), (224, 380), (204, 384), (184, 230)]), fill=cloth)
    draw.ellipse(box(92, 372, 120, 400), fill=skin)
    draw.ellipse(box(200, 372, 228, 400), fill=skin)
    draw.rectangle(box(122, 520, 146, 585), fill=skin)
    draw.rectangle(box(174, 520, 198, 585), fill=skin)
    draw.rounded_rectangle(box(112, 575, 150, 598), radius=8 * s, fill=(50, 40, 44))
    draw.rounded_rectangle(box(170, 575, 208, 598), radius=8 * s, fill=(50, 40, 44))
    # Neck, head, face, hair on top.
    draw.rectangle(box(148, 170, 172, 206), fill=skin)
    draw.ellipse(box(108, 60, 212, 184), fill=skin)
    draw.ellipse(box(132, 116, 146, 134), fill=(40, 40, 60))
    draw.ellipse(box(174, 116, 188, 134), fill=(40, 40, 60))
    draw.arc(box(146, 140, 174, 162), 20, 160, fill=(170, 80, 80), width=3 * s)
    draw.chord(box(100, 46, 220, 150), 180, 360, fill=hair)
    draw.polygon(poly([(104, 100), (150, 96), (120, 128)]), fill=hair)
    if not long_hair:
        draw.polygon(poly([(216, 100), (170, 96), (200, 124)]), fill=hair)
    return image.resize((320, 600), Image.LANCZOS)


def logo():
    image = Image.new('RGBA', (640, 170), (0, 0, 0, 0))
    font = ImageFont.truetype(FONT, 120)
    text = Image.new('L', image.size)
    ImageDraw.Draw(text).text((320, 80), 'NAVAREL', font=font, anchor='mm', fill=255)
    shadow = text.filter(ImageFilter.GaussianBlur(6))
    image.paste((20, 10, 40, 200), (0, 0), shadow)
    fill = vertical_gradient(image.size, [(0.0, (255, 246, 210)), (1.0, (240, 160, 90))])
    image.paste(fill, (0, 0), text)
    return image


def shade():
    tint = Image.new('RGB', (640, 360), (70, 86, 170))
    dark = Image.new('RGB', (640, 360), (30, 30, 70))
    return Image.composite(tint, dark, radial((640, 360), 0.3, 1.3, 1.0))


def glow():
    image = Image.new('RGBA', (320, 320), (255, 200, 120, 0))
    image.putalpha(radial((320, 320), 0.0, 1.0, 2.0))
    return image


def sparkle():
    image = Image.new('L', (256, 256))
    draw = ImageDraw.Draw(image)
    draw.polygon([(128, 0), (146, 110), (256, 128), (146, 146), (128, 256), (110, 146), (0, 128), (110, 110)], fill=255)
    image = ImageChops.lighter(image.filter(ImageFilter.GaussianBlur(10)), image).resize((64, 64), Image.LANCZOS)
    star = Image.new('RGBA', (64, 64), (200, 230, 255, 0))
    star.putalpha(image)
    return star


def card():
    image = vertical_gradient((360, 240), [(0.0, (120, 180, 230)), (0.55, (200, 230, 250)), (0.5501, (30, 110, 170)),
                                           (1.0, (10, 50, 100))])
    draw = ImageDraw.Draw(image)
    draw.ellipse((250, 40, 300, 90), fill=(255, 250, 220))
    for y in range(140, 240, 14):
        draw.line((0, y, 360, y + 4), fill=(60, 140, 190), width=2)
    draw.polygon([(60, 132), (120, 132), (100, 150), (76, 150)], fill=(240, 240, 240))
    draw.line((90, 80, 90, 132), fill=(80, 60, 50), width=3)
    draw.polygon([(92, 84), (92, 128), (124, 128)], fill=(250, 250, 250))
    return image


def card_mask():
    return radial((360, 240), 0.55, 1.0, 1.0)


def save(image, name):
    path = os.path.join(HERE, name)
    if name.endswith('.jpg'):
        image.save(path, quality=85, optimize=True)
    else:
        image.save(path, optimize=True)


os.makedirs(HERE, exist_ok=True)
save(field(), 'bg_field.jpg')
save(room(), 'bg_room.jpg')
save(character((60, 40, 50), (250, 220, 200), (40, 140, 150), (240, 240, 230), True), 'chara_a.png')
save(character((230, 200, 120), (245, 215, 190), (170, 40, 50), (250, 220, 150), False), 'chara_b.png')
save(logo(), 'logo.png')
save(shade(), 'shade.png')
save(glow(), 'glow.png')
save(sparkle(), 'sparkle.png')
save(card(), 'card.png')
save(card_mask(), 'card_mask.png')
