#!/usr/bin/env python3
"""Writes tests/data/psd/adjusted-*.psd: gradient fills of each style in RGB and greyscale,
levels in a greyscale file and, one of them masked, in an RGB one, posterize in a 16-bit greyscale file,
brightness and contrast by the old and the newer formula,
adjustments inside and beside a masked pass-through group, inverts whose masks reach the
page's edges, and fill opacity on a pixel
layer with an effect, a plain pixel layer and a text layer. Each file's flattened picture
is worked out here from the published formulas, as a reader that honours them shows it.
Standard library only.
    tools/psd-fixtures/make_adjusted.py [folder]"""
import math, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_rich as rich
from make_rich import u8, u16, i16, u32, pad
from make_merged import layer, document, add_block, block, mask_data, version_info

RGB, GREY = 3, 1

def clamp_byte(v):
    return max(0, min(255, int(math.floor(v + 0.5))))

# --- gradient fills ---
# Blue, red and orange; the grey files' stops are the same as ink shares.
STOPS = [(0.0, (20, 40, 220)), (0.45, (230, 30, 30)), (1.0, (250, 170, 20))]
GREY_STOPS = [(0.0, 85.0), (0.45, 40.0), (1.0, 5.0)]
# A sweep's stops meet where it starts again, so no seam shows.
SWEEP = [(0.0, (20, 40, 220)), (0.3, (230, 30, 30)), (1.0, (20, 40, 220))]
GREY_SWEEP = [(0.0, 85.0), (0.3, 40.0), (1.0, 85.0)]

# style, angle, scale, offset (percent), reversed
TILES = [('Lnr ', -30.0, 100.0, (10.0, 0.0), False),
         ('Rdl ', 90.0, 80.0, (-10.0, 10.0), False),
         ('Angl', 45.0, 100.0, (0.0, 0.0), False),
         ('Rflc', 0.0, 50.0, (0.0, 0.0), True),
         ('Dmnd', 20.0, 90.0, (5.0, -5.0), False)]
TILE = 32

def grey_of(ink):
    return clamp_byte((1.0 - ink / 100.0) * 255.0)

def colour_at(stops, t):
    if t <= stops[0][0]:
        return stops[0][1]
    for (a, ca), (b, cb) in zip(stops, stops[1:]):
        if t <= b:
            f = (t - a) / (b - a) if b > a else 1.0
            return tuple(x + (y - x) * f for x, y in zip(ca, cb))
    return stops[-1][1]

def gradient_t(style, angle, scale, offset, w, h, x, y):
    """Where along the stops pixel (x, y) of a w x h box lies."""
    a = math.radians(angle)
    cx, cy = w / 2 + offset[0] / 100 * w, h / 2 + offset[1] / 100 * h
    half = 0.5 * (w * abs(math.cos(a)) + h * abs(math.sin(a))) * scale / 100
    vx, vy = (x + 0.5 - cx) / half, (y + 0.5 - cy) / half
    along = vx * math.cos(a) - vy * math.sin(a)
    across = -vx * math.sin(a) - vy * math.cos(a)
    if style == 'Rdl ':
        t = math.hypot(along, across)
    elif style == 'Angl':
        # A counter-clockwise sweep from the angle's direction.
        t = (math.degrees(math.atan2(across, along)) % 360.0) / 360.0
    elif style == 'Rflc':
        t = abs(along)
    elif style == 'Dmnd':
        t = abs(along) + abs(across)
    else:
        t = (along + 1) / 2
    return min(1.0, max(0.0, t))

def gradient_block(stops, colour, style, angle, scale, offset, reverse, dither=False):
    clrs = [rich.Obj('Clrt', [('Clr ', colour(c)), ('Type', rich.Enm('Clry', 'UsrS')),
                              ('Lctn', rich.Lng(round(at * 4096))), ('Mdpn', rich.Lng(50))]) for at, c in stops]
    opaque = lambda at: rich.Obj('TrnS', [('Opct', rich.Unt('#Prc', 100.0)), ('Lctn', rich.Lng(at)), ('Mdpn', rich.Lng(50))])
    # Smoothness 0: the colours run straight between the stops, as the pictures here are worked out.
    grad = rich.Obj('Grdn', [('Nm  ', rich.Txt('Three')), ('GrdF', rich.Enm('GrdF', 'CstS')), ('Intr', rich.Dbl(0.0)),
                             ('Clrs', rich.Lst(clrs)), ('Trns', rich.Lst([opaque(0), opaque(4096)]))])
    return rich.dblock([('Grad', grad), ('Angl', rich.Unt('#Ang', angle)), ('Type', rich.Enm('GrdT', style)),
                        ('Rvrs', rich.Bol(reverse)), ('Dthr', rich.Bol(dither)), ('Algn', rich.Bol(True)),
                        ('Scl ', rich.Unt('#Prc', scale)),
                        ('Ofst', rich.Obj('Pnt ', [('Hrzn', rich.Unt('#Prc', offset[0])),
                                                   ('Vrtc', rich.Unt('#Prc', offset[1]))]))])

def gradients(mode, depth=8):
    """Five gradient fills side by side, each bounded by its own square, over white. In a
    32-bit document the stops' levels are light, mixed as light and stored so, and the
    fills say they are dithered, which levels that fine do not show."""
    light = depth == 32
    # Light takes four bytes a level: its tiles are smaller.
    tile = TILE // 2 if light else TILE
    w, h = tile * len(TILES), tile
    grey = mode == GREY
    colours = 1 if grey else 3
    page = [[1.0] * (w * h) for _ in range(colours)]
    layers = [layer('paper', (0, 0, h, w), [(c, [1.0] * (w * h)) for c in range(colours)] + [(-1, [1.0] * (w * h))],
                    depth)]
    level = (lambda v: v / 255) if light else (lambda v: clamp_byte(v) / 255)
    for i, (style, angle, scale, offset, reverse) in enumerate(TILES):
        sweep = style == 'Angl'
        if grey:
            ink = GREY_SWEEP if sweep else GREY_STOPS
            stops = [(at, (grey_of(v),)) for at, v in ink]
            data = gradient_block(ink, lambda v: rich.Obj('Grsc', [('Gry ', rich.Dbl(v))]), style, angle, scale, offset, reverse)
        else:
            stops = SWEEP if sweep else STOPS
            data = gradient_block(stops, lambda c: rich.Rgb(*c), style, angle, scale, offset, reverse, light)
        pixels = []
        for y in range(tile):
            for x in range(tile):
                t = gradient_t(style, angle, scale, offset, tile, tile, x, y)
                pixels.append(colour_at(stops, 1.0 - t if reverse else t))
        for y in range(tile):
            for x in range(tile):
                for c in range(colours):
                    page[c][y * w + i * tile + x] = level(pixels[y * tile + x][c])
        channels = [(c, [level(p[c]) for p in pixels]) for c in range(colours)] + [(-1, [1.0] * len(pixels))]
        rec, chans = layer('%s fill' % style.strip(), (0, i * tile, tile, (i + 1) * tile), channels, depth)
        layers.append((add_block(rec, block(b'GdFl', data)), chans))
    return document(mode, depth, colours, page, layers, version_info(True), size=(w, h),
                    deep_block=b'Lr32' if light else None)

def solid_light():
    """A solid colour fill over part of white paper in a 32-bit document: its colour, like the
    pixels, is light (172, 11, 11 shows as 214, 59, 59)."""
    w, h, square = 32, 16, (4, 4, 12, 20)
    red = (172, 11, 11)
    inside = lambda x, y: square[1] <= x < square[3] and square[0] <= y < square[2]
    page = [[(red[c] if inside(x, y) else 255) / 255 for y in range(h) for x in range(w)] for c in range(3)]
    paper = layer('paper', (0, 0, h, w), [(c, [1.0] * (w * h)) for c in range(3)] + [(-1, [1.0] * (w * h))], 32)
    n = (square[2] - square[0]) * (square[3] - square[1])
    rec, chans = layer('solid', square, [(c, [red[c] / 255] * n) for c in range(3)] + [(-1, [1.0] * n)], 32)
    solid = (add_block(rec, block(b'SoCo', rich.dblock([('Clr ', rich.Rgb(*red))]))), chans)
    return document(RGB, 32, 3, page, [paper, solid], version_info(True), size=(w, h), deep_block=b'Lr32')

# --- levels, brightness and contrast ---
def levels_table(in_low, in_high, out_low, out_high, gamma):
    out = []
    for i in range(256):
        t = min(1.0, max(0.0, (i - in_low) / (in_high - in_low)))
        out.append(clamp_byte((out_low + (out_high - out_low) * t ** (1.0 / gamma))))
    return out

def levels_block(records):
    """records: {index: (in low, in high, out low, out high, gamma)}; the rest do nothing."""
    body = u16(2)
    for i in range(29):
        lo, hi, olo, ohi, g = records.get(i, (0, 255, 0, 255, 1.0))
        body += i16(lo) + i16(hi) + i16(olo) + i16(ohi) + u16(round(g * 100))
    return body

def ramp(x, y, c):
    return (x * 4 + 2 + c * 60 + y * 3) % 256

def grey_levels():
    """A ramp under levels: the grey channel's record and the composite's, one after the other."""
    w, h = 64, 16
    grey = [ramp(x, y, 0) for y in range(h) for x in range(w)]
    channel = (30, 200, 0, 255, 1.4)
    composite = (0, 255, 20, 235, 1.0)
    first, then = levels_table(*channel), levels_table(*composite)
    flat = [then[first[v]] / 255 for v in grey]
    under = layer('ramp', (0, 0, h, w), [(0, [v / 255 for v in grey]), (-1, [1.0] * (w * h))], 8)
    rec, chans = layer('levels', (0, 0, 0, 0), [(0, []), (-1, [])], 8)
    adjust = (add_block(rec, block(b'levl', levels_block({0: composite, 1: channel}))), chans)
    return document(GREY, 8, 1, [flat], [under, adjust], version_info(True), size=(w, h))

def deep_posterize():
    """A ramp of every byte level in a 16-bit greyscale file under posterize to 7 levels: the
    levels split the file's own 65536 values, each showing its lowest level's share of white,
    rounded down."""
    w, h, levels = 64, 16, 7
    grey = [(y * w + x) % 256 for y in range(h) for x in range(w)]
    deep = lambda v: v * 257
    shown = lambda v: deep(v) * levels // 65536 * 65535 // (levels - 1)
    flat = [shown(v) / 65535 for v in grey]
    under = layer('ramp', (0, 0, h, w), [(0, [deep(v) / 65535 for v in grey]), (-1, [1.0] * (w * h))], 16)
    rec, chans = layer('posterize', (0, 0, 0, 0), [(0, []), (-1, [])], 16)
    adjust = (add_block(rec, block(b'post', u16(levels) + u16(0))), chans)
    return document(GREY, 16, 1, [flat], [under, adjust], version_info(True), size=(w, h), deep_block=b'Lr16')

def rgb_levels():
    """A colour ramp under two levels layers: "Levels 1" lifts the darks of the left half
    through its raster mask, "Levels 2" lowers the red channel's whites over the whole page."""
    w, h = 96, 64
    n = w * h
    half = w // 2
    backdrop = [[ramp(x, y, c) for y in range(h) for x in range(w)] for c in range(3)]
    first = levels_table(0, 255, 60, 255, 1.0)
    red = levels_table(0, 255, 0, 180, 1.0)
    flat = []
    for c in range(3):
        plane = []
        for y in range(h):
            for x in range(w):
                v = backdrop[c][y * w + x]
                v = first[v] if x < half else v
                plane.append((red[v] if c == 0 else v) / 255)
        flat.append(plane)
    under = layer('orion', (0, 0, h, w), [(c, [v / 255 for v in backdrop[c]]) for c in range(3)]
                  + [(-1, [1.0] * n)], 8)
    empty = [(0, []), (1, []), (2, []), (-1, [])]
    rec, chans = layer('Levels 1', (0, 0, 0, 0), empty + [(-2, [1.0] * (half * h))], 8,
                       mask_data((0, 0, h, half), 0, 0))
    lift = (add_block(rec, block(b'levl', levels_block({0: (0, 255, 60, 255, 1.0)}))), chans)
    rec, chans = layer('Levels 2', (0, 0, 0, 0), empty, 8)
    lower = (add_block(rec, block(b'levl', levels_block({1: (0, 255, 0, 180, 1.0)}))), chans)
    return document(RGB, 8, 3, flat, [under, lift, lower], version_info(True), size=(w, h))

def legacy_brightness(b, c):
    """Raised, the contrast works on the brightened values; lowered, the brightness comes after it."""
    out = []
    for i in range(256):
        if c >= 100:
            v = 255.0 if i + b >= 128 else 0.0
        elif c < 0:
            v = (i - 128) * (100 + c) / 100 + 128 + b
        else:
            v = (i + b - 128) * 100 / (100 - c) + 128
        out.append(clamp_byte(v))
    return out

def tone_spline(knots):
    """A natural cubic spline through (x, y) knots, x rising from 0 to 1."""
    n = len(knots)
    xs = [k[0] for k in knots]
    ys = [k[1] for k in knots]
    bend, diag, rhs = [0.0] * n, [1.0] * n, [0.0] * n
    for i in range(1, n - 1):
        left, right = xs[i] - xs[i - 1], xs[i + 1] - xs[i]
        slope = (ys[i + 1] - ys[i]) / right - (ys[i] - ys[i - 1]) / left
        carried = left / diag[i - 1] if i > 1 else 0.0
        diag[i] = 2 * (left + right) - carried * left
        rhs[i] = 6 * slope - carried * rhs[i - 1]
    for i in range(n - 2, 0, -1):
        bend[i] = (rhs[i] - (xs[i + 1] - xs[i]) * bend[i + 1]) / diag[i]
    def at(x):
        i = 1
        while i + 1 < n and x > xs[i]:
            i += 1
        h = xs[i] - xs[i - 1]
        t = (x - xs[i - 1]) / h
        u = 1 - t
        return u * ys[i - 1] + t * ys[i] + h * h / 6 * ((u ** 3 - u) * bend[i - 1] + (t ** 3 - t) * bend[i])
    return at

def current_brightness(b, c):
    """Brightness lifts or drops one point of a curve off the diagonal, contrast pulls the
    quarter tones out along theirs (lowered, in, the light ones further than the dark); the
    contrast curve works on the brightened tones."""
    shift = max(-150, min(150, b)) / 255 * (0.385 if b >= 0 else 0.27)
    pull = max(-50, min(100, c)) / 255
    dark, light = (pull * 0.29, pull * 0.29) if c >= 0 else (pull * 0.36, pull * 0.805)
    middle, quarter, three = 128 / 255, 64 / 255, 192 / 255
    brighten = tone_spline([(0, 0), (middle - shift, middle + shift), (1, 1)])
    steepen = tone_spline([(0, 0), (quarter + dark, quarter), (three - light, three), (1, 1)])
    return [clamp_byte(steepen(max(0.0, min(1.0, brighten(i / 255)))) * 255) for i in range(256)]

def brightness(legacy, lowered=False):
    w, h = 64, 16
    pixels = [[ramp(x, y, c) for y in range(h) for x in range(w)] for c in range(3)]
    b, c = ((-23, -26) if lowered else (25, 40)) if legacy else (-40, 60)
    table = legacy_brightness(b, c) if legacy else current_brightness(b, c)
    flat = [[table[v] / 255 for v in plane] for plane in pixels] + [[1.0] * (w * h)]
    under = layer('ramp', (0, 0, h, w), [(c, [v / 255 for v in pixels[c]]) for c in range(3)] + [(-1, [1.0] * (w * h))], 8)
    rec, chans = layer('brightness', (0, 0, 0, 0), [(0, []), (1, []), (2, []), (-1, [])], 8)
    rec = add_block(rec, block(b'brit', i16(b) + i16(c) + i16(127) + u8(0)))
    if not legacy:
        cged = rich.dblock([('Vrsn', rich.Lng(1)), ('Brgh', rich.Lng(b)), ('Cntr', rich.Lng(c)), ('means', rich.Lng(127)),
                            ('Lab ', rich.Bol(False)), ('useLegacy', rich.Bol(False)), ('Auto', rich.Bol(False))])
        rec = add_block(rec, block(b'CgEd', cged))
    return document(RGB, 8, 4, flat, [under, (rec, chans)], version_info(True), size=(w, h))

# --- a masked pass-through group ---
def with_blend(record, key):
    at = record.index(b'8BIMnorm') + 4
    return record[:at] + key + record[at + 4:]

def pass_through():
    """Over a ramp, a pass-through group whose mask shows its left part: a box and levels
    inside it; posterize above it at the page's level."""
    w, h, shown = 64, 32, 40
    n = w * h
    backdrop = [[ramp(x, y, c) for y in range(h) for x in range(w)] for c in range(3)]
    box = (8, 6, 28, 22)  # left, top, right, bottom
    in_box = lambda x, y: box[0] <= x < box[2] and box[1] <= y < box[3]
    box_colour = (40, 200, 90)
    below = [[box_colour[c] if in_box(i % w, i // w) else backdrop[c][i] for i in range(n)] for c in range(3)]
    level = (20, 220, 10, 240, 1.3)
    table = levels_table(*level)
    grouped = [[table[v] for v in plane] for plane in below]
    masked = [[grouped[c][i] if i % w < shown else backdrop[c][i] for i in range(n)] for c in range(3)]
    steps = 3
    levels = steps + 1
    poster = [v * levels // 256 * 255 // steps for v in range(256)]
    flat = [[poster[v] / 255 for v in plane] for plane in masked] + [[1.0] * n]

    plain = lambda name, rect, planes: layer(name, rect, [(c, [v / 255 for v in planes[c]]) for c in range(3)]
                                             + [(-1, [1.0] * len(planes[0]))], 8)
    empty = [(0, []), (1, []), (2, []), (-1, [])]
    def sectioned(rec, kind, key=b'norm'):
        r, d = rec
        return (add_block(r, block(b'lsct', u32(kind) + b'8BIM' + key)), d)
    bw, bh = box[2] - box[0], box[3] - box[1]
    layers = [plain('backdrop', (0, 0, h, w), backdrop),
              sectioned(layer('</Layer group>', (0, 0, 0, 0), empty, 8), 3),
              plain('box', (box[1], box[0], box[3], box[2]), [[box_colour[c]] * (bw * bh) for c in range(3)])]
    rec, chans = layer('levels', (0, 0, 0, 0), empty, 8)
    layers.append((add_block(rec, block(b'levl', levels_block({0: level}))), chans))
    rec, chans = layer('passing', (0, 0, 0, 0), empty + [(-2, [1.0] * (shown * h))], 8, mask_data((0, 0, h, shown), 0, 0))
    rec, chans = sectioned((rec, chans), 1, b'pass')
    layers.append((with_blend(rec, b'pass'), chans))
    rec, chans = layer('posterize', (0, 0, 0, 0), empty, 8)
    layers.append((add_block(rec, block(b'post', u16(steps + 1) + u16(0))), chans))
    return document(RGB, 8, 4, flat, layers, version_info(True), size=(w, h))

def pass_through_fill():
    """Over a ramp, a pass-through group whose fill opacity is 40 %: a box and levels inside
    it. Such a group is drawn apart: the levels act on the box alone, and the group's
    picture goes over the ramp faded by its fill."""
    w, h = 64, 32
    n = w * h
    backdrop = [[ramp(x, y, c) for y in range(h) for x in range(w)] for c in range(3)]
    box = (8, 6, 40, 22)  # left, top, right, bottom
    in_box = lambda x, y: box[0] <= x < box[2] and box[1] <= y < box[3]
    box_colour = (40, 200, 90)
    level = (20, 220, 10, 240, 1.3)
    table = levels_table(*level)
    fill = 102
    flat = [[clamp_byte(backdrop[c][i] + (table[box_colour[c]] - backdrop[c][i]) * fill / 255)
             if in_box(i % w, i // w) else backdrop[c][i] for i in range(n)] for c in range(3)]
    plain = lambda name, rect, planes: layer(name, rect, [(c, [v / 255 for v in planes[c]]) for c in range(3)]
                                             + [(-1, [1.0] * len(planes[0]))], 8)
    empty = [(0, []), (1, []), (2, []), (-1, [])]
    def sectioned(rec, kind, key=b'norm'):
        r, d = rec
        return (add_block(r, block(b'lsct', u32(kind) + b'8BIM' + key)), d)
    bw, bh = box[2] - box[0], box[3] - box[1]
    layers = [plain('backdrop', (0, 0, h, w), backdrop),
              sectioned(layer('</Layer group>', (0, 0, 0, 0), empty, 8), 3),
              plain('box', (box[1], box[0], box[3], box[2]), [[box_colour[c]] * (bw * bh) for c in range(3)])]
    rec, chans = layer('levels', (0, 0, 0, 0), empty, 8)
    layers.append((add_block(rec, block(b'levl', levels_block({0: level}))), chans))
    rec, chans = sectioned(layer('filled', (0, 0, 0, 0), empty, 8), 1, b'pass')
    layers.append((with_blend(with_fill(rec, fill), b'pass'), chans))
    return document(RGB, 8, 4, [[v / 255 for v in plane] for plane in flat] + [[1.0] * n], layers, version_info(True),
                    size=(w, h))

# --- fill opacity ---
def with_fill(record, fill):
    return add_block(record, block(b'iOpa', u8(fill) + u8(0) * 3))

def fill_opacity():
    """Over a pale page: a red square at fill 0 with a green colour overlay (the overlay
    shows), a blue square at fill 50 % (half shows), a gradient fill at fill 50 % (half
    shows) and a text layer at fill 0 (nothing)."""
    w, h = 64, 32
    n = w * h
    pale = (235, 230, 220)
    page = [[pale[c]] * n for c in range(3)]
    overlay = (40, 200, 90)
    blue = (20, 40, 220)
    half = 128
    square = lambda name, rect, colour: layer(name, rect, [(c, [colour[c] / 255] * ((rect[2] - rect[0]) * (rect[3] - rect[1])))
                                                          for c in range(3)] + [(-1, [1.0] * ((rect[2] - rect[0]) * (rect[3] - rect[1])))], 8)
    ghost_rect, half_rect = (4, 4, 20, 20), (4, 28, 20, 44)
    for y in range(h):
        for x in range(w):
            i = y * w + x
            if ghost_rect[0] <= y < ghost_rect[2] and ghost_rect[1] <= x < ghost_rect[3]:
                for c in range(3):
                    page[c][i] = overlay[c]
            if half_rect[0] <= y < half_rect[2] and half_rect[1] <= x < half_rect[3]:
                for c in range(3):
                    page[c][i] = clamp_byte(pale[c] + (blue[c] - pale[c]) * half / 255)
    ramp_rect = (4, 48, 20, 64)
    ramp_pixels = [colour_at(STOPS, gradient_t('Lnr ', 0.0, 100.0, (0.0, 0.0), 16, 16, x, y))
                   for y in range(16) for x in range(16)]
    for y in range(16):
        for x in range(16):
            i = (ramp_rect[0] + y) * w + ramp_rect[1] + x
            for c in range(3):
                page[c][i] = clamp_byte(pale[c] + (ramp_pixels[y * 16 + x][c] - pale[c]) * half / 255)
    flat = [[v / 255 for v in plane] for plane in page] + [[1.0] * n]
    rec, chans = layer('ramp', ramp_rect, [(c, [clamp_byte(p[c]) / 255 for p in ramp_pixels]) for c in range(3)]
                       + [(-1, [1.0] * 256)], 8)
    ramp_fill = (with_fill(add_block(rec, block(b'GdFl', gradient_block(STOPS, lambda c: rich.Rgb(*c), 'Lnr ', 0.0, 100.0,
                                                                          (0.0, 0.0), False))), half), chans)
    effects = u32(0) + u32(16) + rich.desc('null', [('Scl ', rich.Unt('#Prc', 100.0)), ('masterFXSwitch', rich.Bol(True)),
                                                    ('SoFi', rich.Obj('SoFi', rich.common('Nrml', 100, overlay)))])
    rec, chans = square('ghost', ghost_rect, (220, 20, 20))
    ghost = (with_fill(add_block(rec, block(b'lfx2', effects)), 0), chans)
    rec, chans = square('half', half_rect, blue)
    halved = (with_fill(rec, half), chans)
    fonts = ['DejaVuSans']
    words = [(0, [('Hidden', 0, 10, True, False)])]
    text_rect = (22, 2, 30, 60)
    rec, chans = square('words', text_rect, (10, 10, 10))
    words_layer = (with_fill(add_block(rec, block(b'TySh', rich.text_layer(words, fonts))), 0), chans)
    backdrop = layer('paper', (0, 0, h, w), [(c, [pale[c] / 255] * n) for c in range(3)] + [(-1, [1.0] * n)], 8)
    return document(RGB, 8, 4, flat, [backdrop, ghost, halved, ramp_fill, words_layer], version_info(True), size=(w, h))

def masked_inverts():
    """Over a ramp, inverts with raster masks reaching the page's edges: one shows the
    right part from the top to the bottom (hiding elsewhere), the other hides a box inside a
    mask over the whole page that shows by default; a third's mask is white over the page.
    Moved, each mask keeps its pixels and rectangle, and what the move uncovers takes its default."""
    w, h = 48, 24
    n = w * h
    edge = 30
    box = (10, 6, 20, 14)
    backdrop = [[ramp(x, y, c) for y in range(h) for x in range(w)] for c in range(3)]
    inside = lambda x, y: box[0] <= x < box[2] and box[1] <= y < box[3]
    first = lambda x, y: x >= edge
    second = lambda x, y: not inside(x, y)
    flat = []
    for c in range(3):
        plane = []
        for y in range(h):
            for x in range(w):
                v = backdrop[c][y * w + x]
                v = 255 - v if first(x, y) else v
                v = 255 - v if second(x, y) else v
                # The third shows everywhere.
                plane.append((255 - v) / 255)
        flat.append(plane)
    flat.append([1.0] * n)
    under = layer('ramp', (0, 0, h, w), [(c, [v / 255 for v in backdrop[c]]) for c in range(3)]
                  + [(-1, [1.0] * n)], 8)
    empty = [(0, []), (1, []), (2, []), (-1, [])]
    rec, chans = layer('edge invert', (0, 0, 0, 0), empty + [(-2, [1.0] * ((w - edge) * h))], 8,
                       mask_data((0, edge, h, w), 0, 0))
    right = (add_block(rec, block(b'nvrt', b'')), chans)
    hidden = [0.0 if inside(x, y) else 1.0 for y in range(h) for x in range(w)]
    rec, chans = layer('page invert', (0, 0, 0, 0), empty + [(-2, hidden)], 8, mask_data((0, 0, h, w), 255, 0))
    whole = (add_block(rec, block(b'nvrt', b'')), chans)
    rec, chans = layer('white invert', (0, 0, 0, 0), empty + [(-2, [1.0] * n)], 8, mask_data((0, 0, h, w), 255, 0))
    white = (add_block(rec, block(b'nvrt', b'')), chans)
    return document(RGB, 8, 4, flat, [under, right, whole, white], version_info(True), size=(w, h))

def masked_curves():
    """Over a ramp, two curves of one rising line side by side, each shown by a raster mask that
    runs from the page's top to its bottom and hides by default beyond it: the left one along
    the page's left edge. Dragged right and down, the left one's curve shows only inside its
    moved mask, and twice where that mask now lies over the other's."""
    w, h = 80, 80
    n = w * h
    strip = 20
    lift = lambda v: round(80 + v * 120 / 255)
    backdrop = [[ramp(x, y, c) for y in range(h) for x in range(w)] for c in range(3)]
    flat = [[(lift(backdrop[c][y * w + x]) if x < 2 * strip else backdrop[c][y * w + x]) / 255
             for y in range(h) for x in range(w)] for c in range(3)]
    flat.append([1.0] * n)
    under = layer('ramp', (0, 0, h, w), [(c, [v / 255 for v in backdrop[c]]) for c in range(3)]
                  + [(-1, [1.0] * n)], 8)
    empty = [(0, []), (1, []), (2, []), (-1, [])]
    line = curves_block([(0, 80), (255, 200)])
    made = []
    for name, left in (('Curves 3', strip), ('Curves 4', 0)):
        rec, chans = layer(name, (0, 0, 0, 0), empty + [(-2, [1.0] * (strip * h))], 8,
                           mask_data((0, left, h, left + strip), 0, 0))
        made.append((add_block(rec, block(b'curv', line)), chans))
    return document(RGB, 8, 4, flat, [under] + made, version_info(True), size=(w, h))

def curves_block(points):
    """One curve over all colours (the composite's)."""
    return (u8(0) + u16(1) + u32(1) + rich.curve(points) + b'Crv ' + u16(4) + u32(1) + u16(0)
            + rich.curve(points))

def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {
        'adjusted-gradients-rgb.psd': gradients(RGB),
        'adjusted-gradients-grey.psd': gradients(GREY),
        'adjusted-gradients-light.psd': gradients(RGB, 32),
        'adjusted-solid-light.psd': solid_light(),
        'adjusted-levels-grey.psd': grey_levels(),
        'adjusted-posterize-deep.psd': deep_posterize(),
        'adjusted-levels-rgb.psd': rgb_levels(),
        'adjusted-brightness-legacy.psd': brightness(True),
        'adjusted-brightness-legacy-lowered.psd': brightness(True, lowered=True),
        'adjusted-brightness-current.psd': brightness(False),
        'adjusted-pass-through.psd': pass_through(),
        'adjusted-pass-through-fill.psd': pass_through_fill(),
        'adjusted-fill-opacity.psd': fill_opacity(),
        'adjusted-masked-inverts.psd': masked_inverts(),
        'adjusted-masked-curves.psd': masked_curves(),
    }
    rich.write_fixtures(folder, files)

if __name__ == '__main__':
    rich.run(main)
