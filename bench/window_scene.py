#!/usr/bin/env python3
"""What a player feels of the engine in a real window, one build beside another.

Starts its own Xvfb server, makes a game whose boot scene is a 1280x720
background, three 600x720 sprites with alpha and a text window ending in a
click wait, and runs each given engine on it in turn. For each it prints:

  window shown      ms from process start until the game window is mapped
  scene shown       ms until the window shows the last sprite of the scene
  idle CPU          share of one core the engine takes at the click wait
  X server CPU      share of one core the X server takes meanwhile (presents)
  resident memory   MiB resident at the click wait (and the peak)
  GL stack loaded   whether an OpenGL library is mapped into the engine

Usage: bench/window_scene.py [--seconds N] [--renderer software|any] [--env NAME VAR=VALUE ...]
                             NAME=ENGINE [NAME=ENGINE ...]
for example  bench/window_scene.py before=build/before/navarel after=build/release/navarel
--env sets an environment variable for one named engine only, so one program can
run twice: --env sync NAVAREL_DECODE_THREADS=0 sync=build/release/navarel
"""

import argparse
import ctypes
import ctypes.util
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

WIDTH, HEIGHT = 1280, 720
SPRITE_WIDTH = 600
SPRITE_LEFTS = (0, 340, 680)
SPRITE_COLOURS = ((220, 90, 80), (90, 200, 110), (240, 170, 40))
# The centre of the last sprite: it shows only when the whole scene does.
PROBE = (SPRITE_LEFTS[2] + SPRITE_WIDTH // 2 + 100, 300)


def write_png(path, width, height, rows, alpha):
    """rows: one bytes object per row, RGB or RGBA."""
    raw = b''.join(b'\0' + row for row in rows)
    colour_type = 6 if alpha else 2

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 6)) +
                  chunk(b'IEND', b''))


def make_game(folder, renderer):
    # A vertical gradient with some noise so the images compress like photos
    # rather than like flat colour.
    rows = []
    for y in range(HEIGHT):
        t = y / (HEIGHT - 1)
        base = bytes((int(40 + 60 * t), int(60 + 80 * t), int(140 + 90 * t)))
        rows.append((base * WIDTH))
    write_png(os.path.join(folder, 'bg.png'), WIDTH, HEIGHT, rows, False)
    for index, colour in enumerate(SPRITE_COLOURS):
        rows = []
        for y in range(HEIGHT):
            row = bytearray()
            for x in range(SPRITE_WIDTH):
                dx = (x - SPRITE_WIDTH / 2) / (SPRITE_WIDTH / 2)
                dy = (y - HEIGHT / 2) / (HEIGHT / 2)
                inside = dx * dx + dy * dy
                a = 255 if inside < 0.6 else max(0, int(255 * (1.0 - inside) / 0.4))
                shade = (x * 7 + y * 3) % 16
                row += bytes((min(255, colour[0] + shade), colour[1], colour[2], a))
            rows.append(bytes(row))
        write_png(os.path.join(folder, 's%d.png' % (index + 1)), SPRITE_WIDTH, HEIGHT, rows, True)
    rows = [bytes((10, 10, 40, 170)) * 1200 for _ in range(200)]
    write_png(os.path.join(folder, 'window.png'), 1200, 200, rows, True)
    with open(os.path.join(folder, 'system.ini'), 'w') as out:
        out.write('[WINDOWS]\nWIDTH=%d\nHEIGHT=%d\nCHARSET=UTF-8\nBOOT=main.iet\n' % (WIDTH, HEIGHT))
        if renderer == 'software':
            out.write('FORCE_SOFTWARE_RENDER=1\n')
    with open(os.path.join(folder, 'main.iet'), 'w') as out:
        out.write('[lyc id=0 file=bg]\n')
        for index, left in enumerate(SPRITE_LEFTS):
            out.write('[lyc id=%d file=s%d]\n[lyprop id=%d left=%d]\n' % (index + 1, index + 1, index + 1, left))
        out.write('[lyc id=4 file=window]\n[lyprop id=4 left=40 top=500]\n[flip]\n')
        # A line that starts with a Latin letter would be a line tag.
        out.write('[font left=80 top=530 width=1120 height=150 size=28]'
                  'The evening light fell across the classroom as the last bell rang.[@]\n')
        out.write('[er]A second page that nobody reaches.[@]\n')


class XWindowAttributes(ctypes.Structure):
    _fields_ = [('x', ctypes.c_int), ('y', ctypes.c_int), ('width', ctypes.c_int), ('height', ctypes.c_int),
                ('border_width', ctypes.c_int), ('depth', ctypes.c_int), ('visual', ctypes.c_void_p),
                ('root', ctypes.c_ulong), ('class_', ctypes.c_int), ('bit_gravity', ctypes.c_int),
                ('win_gravity', ctypes.c_int), ('backing_store', ctypes.c_int), ('backing_planes', ctypes.c_ulong),
                ('backing_pixel', ctypes.c_ulong), ('save_under', ctypes.c_int), ('colormap', ctypes.c_ulong),
                ('map_installed', ctypes.c_int), ('map_state', ctypes.c_int), ('all_event_masks', ctypes.c_long),
                ('your_event_mask', ctypes.c_long), ('do_not_propagate_mask', ctypes.c_long),
                ('override_redirect', ctypes.c_int), ('screen', ctypes.c_void_p)]


class XImageHead(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.POINTER(ctypes.c_uint8))]


class Display:
    """The little of Xlib the probe needs: mapped top-level windows and pixels."""

    IS_VIEWABLE = 2
    Z_PIXMAP = 2
    ALL_PLANES = 0xFFFFFFFF

    def __init__(self, name):
        self.x = ctypes.CDLL(ctypes.util.find_library('X11'))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
        self.x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        self.x.XGetImage.restype = ctypes.POINTER(XImageHead)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError('cannot open display ' + name)
        # Windows may go between the query and the request: ignore X errors.
        self.handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        self.x.XSetErrorHandler(ctypes.cast(self.handler, ctypes.c_void_p))
        self.root = self.x.XDefaultRootWindow(self.display)

    def mapped_window(self, width, height):
        """A viewable top-level window of at least the size, or None."""
        root = ctypes.c_ulong()
        parent = ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return None
        found = None
        for i in range(count.value):
            attributes = XWindowAttributes()
            if (self.x.XGetWindowAttributes(self.display, children[i], ctypes.byref(attributes)) and
                    attributes.map_state == self.IS_VIEWABLE and attributes.width >= width and
                    attributes.height >= height):
                found = children[i]
        if children:
            self.x.XFree(children)
        return found

    def pixel(self, window, x, y):
        """(red, green, blue) of one pixel of a 24-bit window, or None."""
        image = self.x.XGetImage(self.display, window, x, y, 1, 1, self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            return None
        data = image.contents.data
        blue, green, red = data[0], data[1], data[2]
        self.x.XFree(ctypes.cast(data, ctypes.c_void_p))
        self.x.XFree(ctypes.cast(image, ctypes.c_void_p))
        return red, green, blue


def cpu_seconds(pid):
    """Time on a CPU of every thread of the process, from the scheduler."""
    total = 0
    for task in os.listdir('/proc/%d/task' % pid):
        try:
            with open('/proc/%d/task/%s/schedstat' % (pid, task)) as stat:
                total += int(stat.read().split()[0])
        except OSError:
            pass
    return total / 1e9


def memory(pid):
    values = {}
    with open('/proc/%d/status' % pid) as status:
        for line in status:
            key, _, value = line.partition(':')
            if key in ('VmRSS', 'VmHWM'):
                values[key] = int(value.split()[0]) / 1024
    return values['VmRSS'], values['VmHWM']


def gl_loaded(pid):
    with open('/proc/%d/maps' % pid) as maps:
        text = maps.read()
    return any(name in text for name in ('libGLX', 'libGL.so', 'swrast_dri', 'libEGL', 'libgallium'))


def close_enough(actual, expected):
    return actual is not None and all(abs(a - e) <= 24 for a, e in zip(actual, expected))


def measure(engine, game, display, server, seconds, extra_environment):
    environment = dict(os.environ, DISPLAY=display.name, **extra_environment)
    environment.pop('WAYLAND_DISPLAY', None)
    start = time.monotonic()
    process = subprocess.Popen([engine, '--game=' + game], env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    window = None
    window_ms = scene_ms = None
    try:
        while time.monotonic() - start < 20 and process.poll() is None:
            if window is None:
                window = display.mapped_window(WIDTH, HEIGHT)
                if window is not None and window_ms is None:
                    window_ms = (time.monotonic() - start) * 1000
            else:
                colour = display.pixel(window, *PROBE)
                if close_enough(colour, SPRITE_COLOURS[2]):
                    scene_ms = (time.monotonic() - start) * 1000
                    break
                if colour is None:
                    # SDL made the window anew (to draw into it with OpenGL).
                    window = None
            time.sleep(0.002)
        # Let the text finish appearing before the click wait is measured.
        time.sleep(3)
        engine_before = cpu_seconds(process.pid)
        server_before = cpu_seconds(server.pid)
        wall_before = time.monotonic()
        time.sleep(seconds)
        wall = time.monotonic() - wall_before
        idle = (cpu_seconds(process.pid) - engine_before) / wall * 100
        x_server = (cpu_seconds(server.pid) - server_before) / wall * 100
        resident, peak = memory(process.pid)
        gl = gl_loaded(process.pid)
    finally:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return {'window shown (ms)': window_ms, 'scene shown (ms)': scene_ms, 'idle CPU (% of a core)': idle,
            'X server CPU (% of a core)': x_server, 'resident (MiB)': resident, 'resident peak (MiB)': peak,
            'GL stack loaded': gl}


def start_server():
    for number in range(90, 120):
        if os.path.exists('/tmp/.X11-unix/X%d' % number) or os.path.exists('/tmp/.X%d-lock' % number):
            continue
        name = ':%d' % number
        server = subprocess.Popen(['Xvfb', name, '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(200):
            if os.path.exists('/tmp/.X11-unix/X%d' % number):
                time.sleep(0.2)
                return name, server
            time.sleep(0.05)
        server.terminate()
    raise RuntimeError('no free display number for Xvfb')


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--seconds', type=float, default=10, help='length of the idle measurement')
    parser.add_argument('--runs', type=int, default=3, help='runs per engine; the median is shown')
    parser.add_argument('--renderer', choices=('software', 'any'), default='software',
                        help='software (the default) forces the software renderer; any lets the engine choose')
    parser.add_argument('--env', nargs=2, action='append', default=[], metavar=('NAME', 'VAR=VALUE'),
                        help='an environment variable for the engine of that name')
    parser.add_argument('engines', nargs='+', help='NAME=PATH of an engine program')
    arguments = parser.parse_args()
    engines = [entry.split('=', 1) for entry in arguments.engines]
    environments = {label: {} for label, _ in engines}
    for label, setting in arguments.env:
        variable, _, value = setting.partition('=')
        environments.setdefault(label, {})[variable] = value
    game = tempfile.mkdtemp(prefix='navarel-scene-')
    make_game(game, arguments.renderer)
    name, server = start_server()
    try:
        display = Display(name)
        display.name = name
        results = {}
        for label, engine in engines:
            runs = [measure(os.path.abspath(engine), game, display, server, arguments.seconds, environments[label])
                    for _ in range(arguments.runs)]
            results[label] = {key: median([run[key] for run in runs]) for key in runs[0]}
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(game, ignore_errors=True)
    labels = [label for label, _ in engines]
    print('%-28s' % '' + ''.join('%14s' % label for label in labels))
    for key in results[labels[0]]:
        print('%-28s' % key + ''.join('%14s' % show(results[label][key]) for label in labels))


def median(values):
    if any(value is None for value in values):
        return None
    if isinstance(values[0], bool):
        return any(values)
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def show(value):
    if value is None:
        return 'never'
    if isinstance(value, bool):
        return 'yes' if value else 'no'
    return '%.1f' % value


if __name__ == '__main__':
    sys.exit(main())
