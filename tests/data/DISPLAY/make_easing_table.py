#!/usr/bin/python3
# Generates easing_table.txt, the expected values of the 31 easing curves,
# from Robert Penner's published easing equations written out here
# independently of the engine, in double precision. Run from this folder
# when the sample points change.
#
# Each line: curve index, t, d, b, c, value. Index 0 and 31 are linear.

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def linear(t, b, c, d):
    return c * t / d + b


def in_quad(t, b, c, d):
    t /= d
    return c * t * t + b


def out_quad(t, b, c, d):
    t /= d
    return -c * t * (t - 2) + b


def inout_quad(t, b, c, d):
    t /= d / 2
    if t < 1:
        return c / 2 * t * t + b
    t -= 1
    return -c / 2 * (t * (t - 2) - 1) + b


def in_cubic(t, b, c, d):
    t /= d
    return c * t * t * t + b


def out_cubic(t, b, c, d):
    t = t / d - 1
    return c * (t * t * t + 1) + b


def inout_cubic(t, b, c, d):
    t /= d / 2
    if t < 1:
        return c / 2 * t * t * t + b
    t -= 2
    return c / 2 * (t * t * t + 2) + b


def in_quart(t, b, c, d):
    t /= d
    return c * t * t * t * t + b


def out_quart(t, b, c, d):
    t = t / d - 1
    return -c * (t * t * t * t - 1) + b


def inout_quart(t, b, c, d):
    t /= d / 2
    if t < 1:
        return c / 2 * t * t * t * t + b
    t -= 2
    return -c / 2 * (t * t * t * t - 2) + b


def in_quint(t, b, c, d):
    t /= d
    return c * t * t * t * t * t + b


def out_quint(t, b, c, d):
    t = t / d - 1
    return c * (t * t * t * t * t + 1) + b


def inout_quint(t, b, c, d):
    t /= d / 2
    if t < 1:
        return c / 2 * t * t * t * t * t + b
    t -= 2
    return c / 2 * (t * t * t * t * t + 2) + b


def in_expo(t, b, c, d):
    return b if t == 0 else c * math.pow(2, 10 * (t / d - 1)) + b


def out_expo(t, b, c, d):
    return b + c if t == d else c * (-math.pow(2, -10 * t / d) + 1) + b


def inout_expo(t, b, c, d):
    if t == 0:
        return b
    if t == d:
        return b + c
    t /= d / 2
    if t < 1:
        return c / 2 * math.pow(2, 10 * (t - 1)) + b
    t -= 1
    return c / 2 * (-math.pow(2, -10 * t) + 2) + b


def in_circ(t, b, c, d):
    t /= d
    return -c * (math.sqrt(1 - t * t) - 1) + b


def out_circ(t, b, c, d):
    t = t / d - 1
    return c * math.sqrt(1 - t * t) + b


def inout_circ(t, b, c, d):
    t /= d / 2
    if t < 1:
        return -c / 2 * (math.sqrt(1 - t * t) - 1) + b
    t -= 2
    return c / 2 * (math.sqrt(1 - t * t) + 1) + b


def in_sine(t, b, c, d):
    return -c * math.cos(t / d * (math.pi / 2)) + c + b


def out_sine(t, b, c, d):
    return c * math.sin(t / d * (math.pi / 2)) + b


def inout_sine(t, b, c, d):
    return -c / 2 * (math.cos(math.pi * t / d) - 1) + b


def in_back(t, b, c, d, s=1.70158):
    t /= d
    return c * t * t * ((s + 1) * t - s) + b


def out_back(t, b, c, d, s=1.70158):
    t = t / d - 1
    return c * (t * t * ((s + 1) * t + s) + 1) + b


def inout_back(t, b, c, d, s=1.70158):
    s *= 1.525
    t /= d / 2
    if t < 1:
        return c / 2 * (t * t * ((s + 1) * t - s)) + b
    t -= 2
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b


def in_elastic(t, b, c, d):
    if t == 0:
        return b
    t /= d
    if t == 1:
        return b + c
    p = d * .3
    a = c
    s = p / 4
    t -= 1
    return -(a * math.pow(2, 10 * t) * math.sin((t * d - s) * (2 * math.pi) / p)) + b


def out_elastic(t, b, c, d):
    if t == 0:
        return b
    t /= d
    if t == 1:
        return b + c
    p = d * .3
    a = c
    s = p / 4
    return a * math.pow(2, -10 * t) * math.sin((t * d - s) * (2 * math.pi) / p) + c + b


def inout_elastic(t, b, c, d):
    if t == 0:
        return b
    t /= d / 2
    if t == 2:
        return b + c
    p = d * (.3 * 1.5)
    a = c
    s = p / 4
    t -= 1
    if t < 0:
        return -.5 * (a * math.pow(2, 10 * t) * math.sin((t * d - s) * (2 * math.pi) / p)) + b
    return a * math.pow(2, -10 * t) * math.sin((t * d - s) * (2 * math.pi) / p) * .5 + c + b


def out_bounce(t, b, c, d):
    t /= d
    if t < 1 / 2.75:
        return c * (7.5625 * t * t) + b
    if t < 2 / 2.75:
        t -= 1.5 / 2.75
        return c * (7.5625 * t * t + .75) + b
    if t < 2.5 / 2.75:
        t -= 2.25 / 2.75
        return c * (7.5625 * t * t + .9375) + b
    t -= 2.625 / 2.75
    return c * (7.5625 * t * t + .984375) + b


def in_bounce(t, b, c, d):
    return c - out_bounce(d - t, 0, c, d) + b


def inout_bounce(t, b, c, d):
    if t < d / 2:
        return in_bounce(t * 2, 0, c, d) * .5 + b
    return out_bounce(t * 2 - d, 0, c, d) * .5 + c * .5 + b


CURVES = [
    linear, in_quad, out_quad, inout_quad, in_cubic, out_cubic, inout_cubic,
    in_quart, out_quart, inout_quart, in_quint, out_quint, inout_quint,
    in_expo, out_expo, inout_expo, in_circ, out_circ, inout_circ,
    in_sine, out_sine, inout_sine, in_back, out_back, inout_back,
    in_elastic, out_elastic, inout_elastic, in_bounce, out_bounce, inout_bounce,
    linear,
]

# Whole milliseconds as the tweens see them: both ends, the middle and its
# neighbours, points near each bounce boundary and a spread in between.
SAMPLES = [
    (1000, [0, 1, 90, 180, 250, 333, 364, 499, 500, 501, 640, 727, 850, 909, 960, 999, 1000]),
    (300, [0, 7, 75, 149, 150, 151, 222, 299, 300]),
]
CHANGES = [(0, 100), (250, -1000)]


def main():
    with open(os.path.join(HERE, 'easing_table.txt'), 'w') as out:
        out.write('# Generated by make_easing_table.py: index t d b c value\n')
        for index, curve in enumerate(CURVES):
            for d, times in SAMPLES:
                for b, c in CHANGES:
                    for t in times:
                        value = curve(float(t), float(b), float(c), float(d))
                        out.write('%d %d %d %d %d %.15g\n' % (index, t, d, b, c, value))


if __name__ == '__main__':
    main()
