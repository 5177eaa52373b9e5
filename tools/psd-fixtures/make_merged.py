#!/usr/bin/env python3
"""Writes tests/data/psd/merged-*.psd and fill_adjustments.psd: documents whose flattened
picture follows the rules other readers apply (stored over white, an extra channel that is a selection, a placeholder
marked by the version resource), 32-bit and 1-bit documents, masks with the parameter
block, fill layers bounded by their rectangles and masks, and an indexed-colour document. Standard library only, from the published format alone. Beside each one,
<name>.0.png holds ImageMagick's reading of its flattened picture (float documents taken
from linear light to sRGB, as shown), committed so that CI needs no ImageMagick.
    tools/psd-fixtures/make_merged.py [folder]"""
import math, os, shutil, struct, subprocess, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_rich import u8, u16, i16, u32, i32, f32, f64, pad

W, H = 16, 8
# Opacity steps that 8 bits store well enough to take the white out within one level.
ALPHAS = [0, 128, 160, 200, 230, 255]

def sample(depth, v):
    """v in 0..1."""
    if depth == 8:
        return u8(round(v * 255))
    if depth == 16:
        return u16(round(v * 65535))
    return f32(v)

def plane(values, depth):
    return b''.join(sample(depth, v) for v in values)

def resource(rid, data):
    return pad(b'8BIM' + u16(rid) + u16(0) + u32(len(data)) + pad(data, 2), 2)

def version_info(real):
    name = lambda s: u32(len(s)) + s.encode('utf-16-be')
    return resource(1057, u32(1) + u8(1 if real else 0) + name('fixture') + name('fixture') + u32(1))

def block(key, data):
    data = pad(data, 2)
    return b'8BIM' + key + u32(len(data)) + data

def mask_data(rect, default, flags, real=None, params=None):
    """real: (flags, default, rect) of the raster mask beside a vector one; params: bytes
    after the flags byte of the parameter block. The real part comes before the parameters."""
    t, l, b, r = rect
    out = i32(t) + i32(l) + i32(b) + i32(r) + u8(default) + u8(flags)
    if real:
        rf, rd, (t, l, b, r) = real
        out += u8(rf) + u8(rd) + i32(t) + i32(l) + i32(b) + i32(r)
    if params is not None:
        out += params
    if len(out) == 18:
        out += b'\0\0'
    return out

def layer(name, bounds, channels, depth, mask=b'', flags=0x08, opacity=255, pascal=None, unicode=True):
    """channels: [(id, values)] with values 0..1 per pixel of its plane (raw); pascal: the
    record's name bytes (the name in Latin-1 by default); unicode: whether the Unicode name
    block follows."""
    top, left, bottom, right = bounds
    data = [u16(0) + plane(values, depth) for _, values in channels]
    rec = i32(top) + i32(left) + i32(bottom) + i32(right) + u16(len(channels))
    rec += b''.join(i16(cid) + u32(len(d)) for (cid, _), d in zip(channels, data))
    units = name.encode('utf-16-be')
    luni = block(b'luni', u32(len(units) // 2) + units) if unicode else b''
    stored = name.encode('latin-1') if pascal is None else pascal
    extra = u32(len(mask)) + mask + u32(0) + pad(u8(len(stored)) + stored, 4) + luni
    rec += b'8BIMnorm' + u8(opacity) + u8(0) + u8(flags) + u8(0) + u32(len(extra)) + extra
    return rec, b''.join(data)

def document(mode, depth, channels, composite, layers=None, resources=b'', size=(W, H), deep_block=None, after=b'',
             global_mask=b'', colour_data=b''):
    """composite: one list of 0..1 values per channel (raw), or packed bits for bitmaps;
    after: the blocks after the global mask; global_mask: its settings; colour_data: the
    colour mode data."""
    width, height = size
    section = b''
    if layers is not None:
        recs = b''.join(r for r, _ in layers)
        data = b''.join(d for _, d in layers)
        info = pad(i16(-len(layers)) + recs + data, 2)
        if deep_block:
            # Deep documents keep their layers in a block after an empty layer info.
            section = u32(0) + u32(0) + block(deep_block, info)
        else:
            section = u32(len(info)) + info + u32(len(global_mask)) + global_mask + after
    head = b'8BPS' + u16(1) + b'\0' * 6 + u16(channels) + u32(height) + u32(width) + u16(depth) + u16(mode)
    head += u32(len(colour_data)) + colour_data + u32(len(resources)) + resources + u32(len(section)) + section
    if depth == 1:
        return head + u16(0) + composite
    return head + u16(0) + b''.join(plane(values, depth) for values in composite)

def colour_at(x, y):
    return ((x * 16 + 10) / 255, (y * 30 + 5) / 255, ((x * 7 + y * 11) % 256) / 255)

def matted_rgb():
    """One half-transparent layer; the flattened picture holds it over white."""
    pixels = [(colour_at(x, y), ALPHAS[(x + y) % len(ALPHAS)] / 255) for y in range(H) for x in range(W)]
    channels = [(c, [p[0][c] for p in pixels]) for c in range(3)] + [(-1, [p[1] for p in pixels])]
    lay = layer('veil', (0, 0, H, W), channels, 8)
    composite = [[p[0][c] * p[1] + (1 - p[1]) for p in pixels] for c in range(3)] + [[p[1] for p in pixels]]
    return document(3, 8, 4, composite, [lay], version_info(True))

def flat_selection():
    """No layer section; the fourth channel is a saved selection, mostly empty."""
    pixels = [colour_at(x, y) for y in range(H) for x in range(W)]
    selection = [1.0 if x < 3 else 0.0 for y in range(H) for x in range(W)]
    return document(3, 8, 4, [[p[c] for p in pixels] for c in range(3)] + [selection])

def placeholder():
    """The version resource says the flattened picture is only a placeholder (white)."""
    red = [(0, [0.9] * 48), (1, [0.1] * 48), (2, [0.1] * 48), (-1, [1.0] * 48)]
    blue = [(0, [0.1] * 16), (1, [0.2] * 16), (2, [0.8] * 16), (-1, [1.0] * 16)]
    layers = [layer('red', (0, 0, 6, 8), red, 8), layer('blue', (2, 4, 6, 8), blue, 8)]
    white = [[1.0] * (W * H) for _ in range(3)] + [[1.0] * (W * H)]
    return document(3, 8, 4, white, layers, version_info(False))

def linear(v):
    """sRGB-encoded 0..1 to linear light."""
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4

def deep32(grey):
    pixels = [colour_at(x, y) for y in range(H) for x in range(W)]
    colours = 1 if grey else 3
    comp = [[linear(p[c]) for p in pixels] for c in range(colours)]
    lay = layer('deep', (0, 0, H, W), [(c, comp[c]) for c in range(colours)] + [(-1, [1.0] * (W * H))], 32)
    return document(1 if grey else 3, 32, colours, comp, [lay], version_info(True), deep_block=b'Lr32')

def bitmap():
    rows = b''
    for y in range(H):
        bits = 0
        for x in range(W):
            if (x + y) % 3 == 0:
                bits |= 0x8000 >> x
        rows += u16(bits)
    return document(0, 1, 1, rows)

def mask_params():
    """Two masked layers: a raster mask alone with density and feather, and a raster mask
    beside a vector one with density, feather and the vector mask's own two values."""
    grey = [(c, [0.5] * 64) for c in range(3)] + [(-1, [1.0] * 64)]
    alone = mask_data((1, 1, 5, 7), 0, 0x10, params=u8(0x03) + u8(128) + f64(2.5))
    first = layer('alone', (0, 0, 8, 8), grey + [(-2, [0.8] * 24)], 8, alone)
    both = mask_data((0, 8, 8, 16), 255, 0x18, real=(0x10, 0, (2, 9, 6, 15)),
                     params=u8(0x0F) + u8(64) + f64(4.0) + u8(200) + f64(1.5))
    second = layer('beside', (0, 8, 8, 16), grey + [(-2, [1.0] * 64), (-3, [0.6] * 24)], 8, both)
    pixels = [0.5] * (W * H)
    return document(3, 8, 4, [pixels] * 3 + [[1.0] * (W * H)], [first, second])

def hidden_group():
    """A switched-off group holding a visible layer, over a visible backdrop: the flattened
    picture shows the backdrop alone."""
    n = W * H
    backdrop = layer('backdrop', (0, 0, H, W), [(0, [0.1] * n), (1, [0.3] * n), (2, [0.9] * n), (-1, [1.0] * n)], 8)
    empty = [(0, []), (1, []), (2, []), (-1, [])]
    end = layer('</Layer group>', (0, 0, 0, 0), empty, 8)
    inside = layer('inside', (2, 2, 6, 10), [(0, [0.9] * 32), (1, [0.1] * 32), (2, [0.1] * 32), (-1, [1.0] * 32)], 8)
    group = layer('switched off', (0, 0, 0, 0), empty, 8, flags=0x0A)
    def sectioned(rec, kind):
        r, d = rec
        return (add_block(r, block(b'lsct', u32(kind) + b'8BIMnorm')), d)
    layers = [backdrop, sectioned(end, 3), inside, sectioned(group, 1)]
    flat = [[0.1] * n, [0.3] * n, [0.9] * n, [1.0] * n]
    return document(3, 8, 4, flat, layers, version_info(True))

def bad_bounds():
    """Between two good layers, one whose bounds give 0 x -1 pixels: the others still open."""
    n = W * H
    backdrop = layer('backdrop', (0, 0, H, W), [(0, [0.1] * n), (1, [0.3] * n), (2, [0.9] * n), (-1, [1.0] * n)], 8)
    upside_down = layer('upside down', (0, 0, -1, 0), [(0, []), (1, []), (2, []), (-1, [])], 8)
    inside = [(y, x) for y in range(H) for x in range(W)]
    top = layer('on top', (2, 2, 6, 10), [(0, [0.9] * 32), (1, [0.1] * 32), (2, [0.1] * 32), (-1, [1.0] * 32)], 8)
    covered = lambda y, x: 2 <= y < 6 and 2 <= x < 10
    flat = [[(0.9 if covered(y, x) else v) for y, x in inside] for v in (0.1,)]
    flat += [[(0.1 if covered(y, x) else v) for y, x in inside] for v in (0.3, 0.9)]
    return document(3, 8, 4, flat + [[1.0] * n], [backdrop, upside_down, top], version_info(True))

def add_block(record, data):
    """Appends an additional-information block to a layer record's extra data."""
    at = record.index(b'8BIMnorm') + 12
    length = struct.unpack('>I', record[at:at + 4])[0]
    return record[:at] + u32(length + len(data)) + record[at + 4:] + data

def red_blue_gradient(red, blue, angle):
    """A linear gradient fill's descriptor from red to blue at the angle, scale 100 %."""
    import make_rich as rich
    stop = lambda colour, at: rich.Obj('Clrt', [('Clr ', rich.Rgb(*colour)), ('Type', rich.Enm('Clry', 'UsrS')),
                                                ('Lctn', rich.Lng(at)), ('Mdpn', rich.Lng(50))])
    opaque = lambda at: rich.Obj('TrnS', [('Opct', rich.Unt('#Prc', 100.0)), ('Lctn', rich.Lng(at)), ('Mdpn', rich.Lng(50))])
    # Smoothness 0: the colours run straight between the stops, as the pictures here are worked out.
    gradient = rich.Obj('Grdn', [('Nm  ', rich.Txt('Two')), ('GrdF', rich.Enm('GrdF', 'CstS')), ('Intr', rich.Dbl(0.0)),
                                 ('Clrs', rich.Lst([stop(red, 0), stop(blue, 4096)])),
                                 ('Trns', rich.Lst([opaque(0), opaque(4096)]))])
    return rich.dblock([('Grad', gradient), ('Angl', rich.Unt('#Ang', angle)), ('Type', rich.Enm('GrdT', 'Lnr ')),
                        ('Rvrs', rich.Bol(False)), ('Dthr', rich.Bol(False)), ('Algn', rich.Bol(True)),
                        ('Scl ', rich.Unt('#Prc', 100.0)),
                        ('Ofst', rich.Obj('Pnt ', [('Hrzn', rich.Unt('#Prc', 0.0)), ('Vrtc', rich.Unt('#Prc', 0.0))]))])


def fill_layer(kind):
    """One fill layer over the whole page, as its only layer; the flattened picture is the
    fill as drawn over the page."""
    import make_rich as rich
    w, h = 64, 16
    red, blue = (255, 0, 0), (0, 0, 255)
    if kind == 'solid':
        key = 'SoCo'
        data = rich.dblock([('Clr ', rich.Rgb(30, 160, 90))])
        pixels = [(30, 160, 90)] * (w * h)
        patterns = b''
    elif kind == 'gradient':
        key = 'GdFl'
        data = red_blue_gradient(red, blue, 0.0)
        def ramp(x):
            t = (x + 0.5) / w
            return tuple(round(a + (b - a) * t) for a, b in zip(red, blue))
        pixels = [ramp(x) for y in range(h) for x in range(w)]
        patterns = b''
    else:
        key = 'PtFl'
        data = rich.dblock([('Ptrn', rich.pattern_ref()), ('Lnkd', rich.Bol(True)), ('Scl ', rich.Unt('#Prc', 100.0)),
                            ('Angl', rich.Unt('#Ang', 0.0))])
        tile = lambda x, y: (255, 128, 0) if (x + y) % 2 else (0, 128, 255)
        pixels = [tile(x % 4, y % 4) for y in range(h) for x in range(w)]
        patterns = rich.pattern_data('Checks', rich.PATTERN_ID, 4, 4)
    records = rich.layer(kind, (0, 0, 0, 0), [(key, data)])[0]
    info = pad(i16(-1) + records + b''.join(u16(0) for _ in range(4)), 2)
    section = u32(len(info)) + info + u32(0)
    if patterns:
        section += rich.block('Patt', patterns)
    head = b'8BPS' + u16(1) + b'\0' * 6 + u16(4) + u32(h) + u32(w) + u16(8) + u16(3) + u32(0)
    res = version_info(True)
    head += u32(len(res)) + res + u32(len(section)) + section
    planes = [bytes(p[c] for p in pixels) for c in range(3)] + [b'\xff' * (w * h)]
    return head + u16(0) + b''.join(planes)

def fill_quadrants():
    """Over a pale backdrop: a solid fill bounded by its rectangle (top left), a pattern fill
    over the page bounded by its mask (bottom left) and, on top, a gradient at 45 degrees
    bounded by its rectangle and a mask that leaves the rectangle's lowest rows out (top
    right). The flattened picture is what those bounds give."""
    import make_rich as rich
    size, half, masked_rows = 64, 32, 24
    n = size * size
    pale = (230, 230, 230)
    solid = (30, 160, 90)
    red, blue = (255, 0, 0), (0, 0, 255)
    angle = math.radians(45)
    box = (half, 0, size, half)  # left, top, right, bottom of the gradient's rectangle

    def ramp(x, y):
        left, top, right, bottom = box
        w, h = right - left, bottom - top
        cx, cy = (left + right) / 2, (top + bottom) / 2
        # The gradient runs through the centre along the angle and spans the rectangle's extent.
        length = w * abs(math.cos(angle)) + h * abs(math.sin(angle))
        t = ((x + 0.5 - cx) * math.cos(angle) - (y + 0.5 - cy) * math.sin(angle)) / length + 0.5
        t = min(1.0, max(0.0, t))
        return tuple(round(a + (b - a) * t) for a, b in zip(red, blue))
    tile = lambda x, y: (255, 128, 0) if (x + y) % 2 else (0, 128, 255)

    def pixel(x, y):
        if x >= half and y < masked_rows:
            return ramp(x, y)
        if x < half and y < half:
            return solid
        if x < half and y >= half:
            return tile(x % 4, y % 4)
        return pale

    def fill(name, rect, key, data, colour, mask=b'', mask_plane=None):
        top, left, bottom, right = rect
        pixels = [colour(x, y) for y in range(top, bottom) for x in range(left, right)]
        channels = [(c, [p[c] / 255 for p in pixels]) for c in range(3)] + [(-1, [1.0] * len(pixels))]
        if mask_plane is not None:
            channels.append((-2, mask_plane))
        rec, chans = layer(name, rect, channels, 8, mask)
        return add_block(rec, block(key.encode('latin-1'), data)), chans

    backdrop = layer('backdrop', (0, 0, size, size), [(c, [pale[c] / 255] * n) for c in range(3)] + [(-1, [1.0] * n)], 8)
    solid_layer = fill('solid', (0, 0, half, half), 'SoCo', rich.dblock([('Clr ', rich.Rgb(*solid))]), lambda x, y: solid)
    pattern = rich.dblock([('Ptrn', rich.pattern_ref()), ('Lnkd', rich.Bol(True)), ('Scl ', rich.Unt('#Prc', 100.0)),
                           ('Angl', rich.Unt('#Ang', 0.0))])
    # Over the page, the mask's rectangle the bottom-left quarter; outside it the mask hides.
    pattern_layer = fill('pattern', (0, 0, size, size), 'PtFl', pattern, lambda x, y: tile(x % 4, y % 4),
                         mask_data((half, 0, size, half), 0, 0), [1.0] * (half * half))
    gradient_data = red_blue_gradient(red, blue, 45.0)
    gradient_layer = fill('gradient', (0, half, half, size), 'GdFl', gradient_data, ramp,
                          mask_data((0, half, masked_rows, size), 0, 0), [1.0] * (half * masked_rows))
    layers = [backdrop, pattern_layer, solid_layer, gradient_layer]
    recs = b''.join(r for r, _ in layers)
    data = b''.join(d for _, d in layers)
    info = pad(i16(-len(layers)) + recs + data, 2)
    section = u32(len(info)) + info + u32(0) + rich.block('Patt', rich.pattern_data('Checks', rich.PATTERN_ID, 4, 4))
    head = b'8BPS' + u16(1) + b'\0' * 6 + u16(4) + u32(size) + u32(size) + u16(8) + u16(3) + u32(0)
    res = version_info(True)
    head += u32(len(res)) + res + u32(len(section)) + section
    flat = [pixel(x, y) for y in range(size) for x in range(size)]
    planes = [bytes(p[c] for p in flat) for c in range(3)] + [b'\xff' * n]
    return head + u16(0) + b''.join(planes)

def indexed():
    """Indexed colour: the colour table (all reds, all greens, all blues) in the colour mode
    data, one channel of indices for the flattened picture and for its one layer."""
    table = [(i, 255 - i, (i * 7) % 256) for i in range(256)]
    palette = bytes(t[0] for t in table) + bytes(t[1] for t in table) + bytes(t[2] for t in table)
    index = [(x * 13 + y * 29) % 256 for y in range(H) for x in range(W)]
    lay = layer('indices', (0, 0, H, W), [(0, [i / 255 for i in index])], 8)
    recs, data = lay
    info = pad(i16(1) + recs + data, 2)
    section = u32(len(info)) + info + u32(0)
    res = version_info(True)
    head = b'8BPS' + u16(1) + b'\0' * 6 + u16(1) + u32(H) + u32(W) + u16(8) + u16(2)
    head += u32(len(palette)) + palette + u32(len(res)) + res + u32(len(section)) + section
    return head + u16(0) + bytes(index)

def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {
        'merged-matted.psd': matted_rgb(),
        'merged-flat-selection.psd': flat_selection(),
        'merged-placeholder.psd': placeholder(),
        'merged-deep32-rgb.psd': deep32(False),
        'merged-deep32-grey.psd': deep32(True),
        'merged-bitmap.psd': bitmap(),
        'merged-indexed.psd': indexed(),
        'merged-mask-parameters.psd': mask_params(),
        'merged-hidden-group.psd': hidden_group(),
        'merged-bad-bounds.psd': bad_bounds(),
        'merged-fill-solid.psd': fill_layer('solid'),
        'merged-fill-gradient.psd': fill_layer('gradient'),
        'merged-fill-pattern.psd': fill_layer('pattern'),
        'fill_adjustments.psd': fill_quadrants(),
    }
    for name, data in files.items():
        path = os.path.join(folder, name)
        with open(path, 'wb') as f:
            f.write(data)
        # ImageMagick does not read indexed colour: its test works the colours out itself.
        if not shutil.which('convert') or 'indexed' in name:
            continue
        tone = []
        if 'deep32-rgb' in name:
            tone = ['-set', 'colorspace', 'RGB', '-colorspace', 'sRGB']
        elif 'deep32-grey' in name:
            tone = ['-set', 'colorspace', 'LinearGray', '-colorspace', 'Gray']
        subprocess.run(['convert', path + '[0]'] + tone + ['-depth', '8', '-define', 'png:exclude-chunks=date,time', 'png32:' + path[:-4] + '.0.png'], check=True)

if __name__ == '__main__':
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'data', 'psd')
    main(sys.argv[1] if len(sys.argv) > 1 else root)
