#!/usr/bin/env python3
"""Writes tests/data/psd/grouped-*.psd: groups and clipped stacks over a ramp. Pass-through
groups holding an invert and layers in Multiply, Screen and Overlay, whole, at half opacity,
inside a Normal group and holding one; layers in modes in nested groups; an invert inside a
Normal group, masked and hidden groups; layers clipped to a hidden base, to one at opacity 0
and at fill 0, to a masked colour fill, to a shape, to a group's first layer and to a
pass-through group holding an invert; a clipped invert and clipped layers in modes and at
several opacities. The flattened pictures are worked out here by the published compositing
rules: a pass-through group's members go straight onto what lies below, its opacity and mask
then fading the whole back to it; a Normal group's members make a picture of their own first;
clipped layers show where their base (a group: its members) has pixels, and the base's
opacity fades them with it.
Standard library only.
    tools/psd-fixtures/make_grouped.py [folder]"""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_rich as rich
from make_rich import u8, u32
from make_merged import layer, document, add_block, block, mask_data, version_info
from make_shapes import COMBINE, shape_layer
from make_drawn import rect_path

W, H = 64, 48
N = W * H
RED = (210, 40, 50)
BLUE = (40, 70, 220)
GREEN = (50, 180, 70)
YELLOW = (240, 210, 60)
HIDDEN = 0x0A
EMPTY = [(0, []), (1, []), (2, []), (-1, [])]


def ramp(x, y, c):
    return (x * 3 + 10 + c * 70 + y * 2) % 256


def inside(rect):
    l, t, r, b = rect
    return lambda i: l <= i % W < r and t <= i // W < b


# --- the compositing rules ---
def blend(mode, cb, cs):
    if mode == 'mul ':
        return cb * cs / 255
    if mode == 'scrn':
        return cb + cs - cb * cs / 255
    if mode == 'over':
        return 2 * cb * cs / 255 if cb <= 127.5 else 255 - 2 * (255 - cb) * (255 - cs) / 255
    return cs


def paint(buffer, colour, alpha, mode):
    """One colour over the buffer (colour 0..255 and alpha 0..1 per pixel) in a separable mode."""
    for i, (px, a) in enumerate(zip(buffer, alpha)):
        if a <= 0:
            continue
        ab = px[3]
        ao = a + ab * (1 - a)
        px[:3] = [(a * (1 - ab) * cs + a * ab * blend(mode, cb, cs) + (1 - a) * ab * cb) / ao
                  for cb, cs in zip(px[:3], colour)]
        px[3] = ao


def adjust(buffer, amount):
    """An invert, shown by amount per pixel; what is transparent stays so."""
    for px, a in zip(buffer, amount):
        px[:3] = [cb + (255 - 2 * cb) * a for cb in px[:3]]


def fade_back(buffer, before, amount):
    for px, old, a in zip(buffer, before, amount):
        px[:] = [o + (p - o) * a for p, o in zip(px, old)]


def shown(spec):
    """Per pixel: how much of the layer shows by its mask (a rectangle hiding outside it)."""
    mask = spec.get('mask')
    return [1.0 if mask is None or inside(mask)(i) else 0.0 for i in range(N)]


def shape(spec):
    """Where the layer has pixels, by its mask too; a group where its members do."""
    if spec['kind'] in ('pixel', 'shape'):
        return [a * (1.0 if inside(spec['rect'])(i) else 0.0) for i, a in enumerate(shown(spec))]
    if spec['kind'] == 'group':
        own = [[0.0, 0.0, 0.0, 0.0] for _ in range(N)]
        draw_stack(own, spec['children'])
        return [o[3] * a for o, a in zip(own, shown(spec))]
    return shown(spec)


def draw(buffer, spec, clip=None, ko=None):
    """Draws one layer or group onto the buffer; clip: the base's shape per pixel; ko: what
    a knockout reaches from here (see knocked_out)."""
    if spec.get('hidden'):
        return
    ko = ko or ISOLATED
    knocked_out(buffer, spec, ko)
    clip = clip or [1.0] * N
    opacity = spec.get('opacity', 255) / 255
    fill = spec.get('fill', 255) / 255
    kind = spec['kind']
    if kind in ('pixel', 'shape', 'colour'):
        colour = spec['colour']
        alpha = [s * c * opacity * fill for s, c in zip(shape(spec), clip)]
        paint(buffer, colour, alpha, spec.get('mode', 'norm'))
    elif kind == 'invert':
        adjust(buffer, [s * c * opacity for s, c in zip(shown(spec), clip)])
    elif spec['pass']:
        before = [list(px) for px in buffer]
        draw_stack(buffer, spec['children'], dict(shallow=before, deep=ko['deep']))
        fade_back(buffer, before, [s * c * opacity for s, c in zip(shown(spec), clip)])
    else:
        own = [[0.0, 0.0, 0.0, 0.0] for _ in range(N)]
        draw_stack(own, spec['children'], ISOLATED)
        for px, o, s, c in zip(buffer, own, shown(spec), clip):
            a = o[3] * s * c * opacity
            if a > 0:
                paint([px], o[:3], [a], 'norm')


def draw_stack(buffer, specs, ko=None):
    """Bottom first; a base and the layers clipped to it go down together, the base's
    opacity fading them all, its fill its own pixels alone; a base that does not blend them
    as a group ('apart') goes down first, and each clipped layer then on its own, within the
    base's shape at its opacity."""
    at = 0
    while at < len(specs):
        base = specs[at]
        clipped = []
        at += 1
        while at < len(specs) and specs[at].get('clip'):
            clipped.append(specs[at])
            at += 1
        if base.get('hidden'):
            continue
        if not clipped:
            draw(buffer, base, ko=ko)
            continue
        if base.get('apart'):
            draw(buffer, base, ko=ko)
            within = [a * base.get('opacity', 255) / 255 for a in shape(base)]
            for spec in clipped:
                draw(buffer, spec, within)
            continue
        before = [list(px) for px in buffer]
        draw(buffer, dict(base, opacity=255))
        within = shape(base)
        for spec in clipped:
            draw(buffer, spec, within)
        fade_back(buffer, before, [base.get('opacity', 255) / 255] * N)


# What a knockout reaches, as a buffer of the bottom it shows (None: clear): in a group drawn
# apart its clear bottom, in a pass-through group what lay below the group; deep, and at the
# top of the page, the page's background layer, else nothing.
ISOLATED = dict(shallow=None, deep=None)


def cut(buffer, weights, bottom):
    """Takes the weights out of the buffer, the bottom showing in their place."""
    for i, (px, s) in enumerate(zip(buffer, weights)):
        if s <= 0:
            continue
        t = bottom[i] if bottom else [0.0, 0.0, 0.0, 0.0]
        a = px[3] * (1 - s) + t[3] * s
        px[:3] = [(c * px[3] * (1 - s) + tc * t[3] * s) / a if a > 0 else 0.0 for c, tc in zip(px[:3], t[:3])]
        px[3] = a


def knock_shape(spec):
    """Where a layer or group knocks out: its shape (a group's members together) at its opacity."""
    return [a * spec.get('opacity', 255) / 255 for a in shape(spec)]


def deep_knockers(group, factor):
    """The shapes of a group's visible members, at any depth, knocking out deep, faded and
    masked by the groups they lie in."""
    factor = [f * s * group.get('opacity', 255) / 255 for f, s in zip(factor, shown(group))]
    out = []
    for child in group['children']:
        if child.get('hidden') or child.get('clip'):
            continue
        if child.get('knockout') == 2:
            out.append([w * f for w, f in zip(knock_shape(child), factor)])
        if child['kind'] == 'group':
            out += deep_knockers(child, factor)
    return out


def knocked_out(buffer, spec, ko):
    """A layer or group knocking out: under its shape the buffer shows the bottom it reaches.
    A deep knockout inside a group drawn apart cuts below the group as well."""
    kind = spec.get('knockout')
    if kind:
        cut(buffer, knock_shape(spec), ko['shallow'] if kind == 1 else ko['deep'])
    if spec['kind'] == 'group' and not spec['pass']:
        for weights in deep_knockers(spec, [1.0] * N):
            cut(buffer, weights, ko['deep'])


# --- the records ---
def with_head(record, key=None, clipped=None):
    """The record with its blend key or clipping byte set."""
    count = int.from_bytes(record[16:18], 'big')
    at = 18 + 6 * count + 4
    if key is not None:
        record = record[:at] + key + record[at + 4:]
    if clipped is not None:
        record = record[:at + 5] + u8(1 if clipped else 0) + record[at + 6:]
    return record


def sectioned(record, kind, key):
    rec, data = record
    return add_block(rec, block(b'lsct', u32(kind) + b'8BIM' + key)), data


def mask_of(spec):
    """The mask channel and record of a layer masked to a rectangle of the page."""
    if spec.get('mask') is None:
        return [], b''
    l, t, r, b = spec['mask']
    return [(-2, [1.0] * ((r - l) * (b - t)))], mask_data((t, l, b, r), 0, 0)


def records(spec):
    """The records of one layer or group, bottom first."""
    flags = HIDDEN if spec.get('hidden') else 0x08
    opacity = spec.get('opacity', 255)
    masked, mask = mask_of(spec)
    kind = spec['kind']
    key = spec.get('mode', 'norm').encode()
    fill = lambda rec: rec if spec.get('fill', 255) == 255 else add_block(rec, block(b'iOpa', u8(spec['fill']) + b'\0' * 3))
    if kind == 'pixel':
        l, t, r, b = spec['rect']
        n = (r - l) * (b - t)
        rec, data = layer(spec['name'], (t, l, b, r), [(c, [spec['colour'][c] / 255] * n) for c in range(3)]
                          + [(-1, [1.0] * n)] + masked, 8, mask, flags=flags, opacity=opacity)
        out = [(fill(rec), data)]
    elif kind == 'shape':
        l, t, r, b = spec['rect']
        rec, data = shape_layer(spec['name'], spec['colour'], [rect_path(spec['rect'], COMBINE)], (t, l, b, r),
                                opacity=opacity)
        out = [(fill(rec), data)]
    elif kind == 'colour':
        # The writer's pixels cover the mask's rectangle alone.
        l, t, r, b = spec['mask']
        n = (r - l) * (b - t)
        rec, data = layer(spec['name'], (t, l, b, r), [(c, [spec['colour'][c] / 255] * n) for c in range(3)]
                          + [(-1, [1.0] * n)] + masked, 8, mask, flags=flags, opacity=opacity)
        out = [(fill(add_block(rec, block(b'SoCo', rich.dblock([('Clr ', rich.Rgb(*spec['colour']))])))), data)]
    elif kind == 'invert':
        rec, data = layer(spec['name'], (0, 0, 0, 0), EMPTY + masked, 8, mask, flags=flags, opacity=opacity)
        out = [(add_block(rec, block(b'nvrt', b'')), data)]
    else:
        key = b'pass' if spec['pass'] else key
        out = [sectioned(layer('</Layer group>', (0, 0, 0, 0), EMPTY, 8), 3, key)]
        for child in spec['children']:
            out += records(child)
        out.append(sectioned(layer(spec['name'], (0, 0, 0, 0), EMPTY + masked, 8, mask, flags=flags,
                                   opacity=opacity), 1, key))
    top, data = out[-1]
    if spec.get('knockout'):
        top = add_block(top, block(b'knko', u8(spec['knockout']) + b'\0' * 3))
    if spec.get('apart'):
        top = add_block(top, block(b'clbl', u8(0) + b'\0' * 3))
    out[-1] = (with_head(top, key, spec.get('clip', False)), data)
    return out


def grouped(specs, background=False):
    """The document of the specs over the ramp, its picture worked out by the rules above;
    background: the ramp is the page's background layer, which deep knockouts reach."""
    buffer = [[float(ramp(i % W, i // W, c)) for c in range(3)] + [1.0] for i in range(N)]
    page = [list(px) for px in buffer] if background else None
    draw_stack(buffer, specs, dict(shallow=page, deep=page))
    flat = [[round(px[c]) / 255 for px in buffer] for c in range(3)] + [[1.0] * N]
    under = layer('ramp', (0, 0, H, W), [(c, [ramp(i % W, i // W, c) / 255 for i in range(N)]) for c in range(3)]
                  + [(-1, [1.0] * N)], 8, flags=0x09 if background else 0x08)
    layers = [under]
    for spec in specs:
        layers += records(spec)
    return document(3, 8, 4, flat, layers, version_info(True), size=(W, H))


def pixel(name, rect, colour, **more):
    return dict(kind='pixel', name=name, rect=rect, colour=colour, **more)


def invert(name, mask=None, **more):
    return dict(kind='invert', name=name, mask=mask, **more)


def group(name, children, passing, **more):
    return dict(kind='group', name=name, children=children, **more, **{'pass': passing})


def moded():
    """Below a group, a red box; in it a Multiply, a Screen and an Overlay box."""
    return [pixel('below', (4, 4, 24, 40), RED)], [pixel('multiply', (14, 8, 34, 24), BLUE, mode='mul '),
                                                    pixel('screen', (30, 20, 50, 36), GREEN, mode='scrn'),
                                                    pixel('overlay', (40, 6, 60, 44), YELLOW, mode='over')]


def pass_through(opacity=255):
    below, members = moded()
    return grouped(below + [group('passing', members + [invert('invert', (0, 0, 48, 30))], True, opacity=opacity)])


def pass_in_normal():
    """The invert inside a pass-through group reaches down to the Normal group holding it, no further."""
    below, members = moded()
    inner = group('passing', [members[1], invert('invert', (0, 0, 48, 30))], True)
    return grouped(below + [group('normal', [members[0], inner, members[2]], False)])


def normal_in_pass():
    """An invert inside a Normal group inverts that group's own boxes, inside a pass-through group."""
    below, members = moded()
    inner = group('normal', [members[0], invert('invert', (0, 0, 48, 30))], False)
    return grouped(below + [group('passing', [inner, members[1], members[2]], True, opacity=200)])


def normal_groups():
    """An invert inside a Normal group at 80 %; a group masked to the page's right half;
    a hidden group."""
    below, members = moded()
    return grouped(below + [group('normal', [members[0], invert('invert', (0, 0, 48, 30))], False, opacity=204),
                            group('masked', [members[1], pixel('masked box', (20, 30, 60, 46), RED)], False,
                                  mask=(32, 0, 64, 48)),
                            group('hidden', [members[2]], False, hidden=True)])


def clipped_bases():
    """Three boxes, each with a box clipped to it: the left hidden, the middle at opacity 0,
    the right at fill 0 (its clipped box shows within it)."""
    clipped = lambda name, left: pixel(name, (left + 4, 10, left + 24, 40), BLUE, clip=True)
    return grouped([pixel('hidden base', (2, 4, 20, 30), RED, hidden=True), clipped('over hidden', 2),
                    pixel('clear base', (22, 4, 40, 30), RED, opacity=0), clipped('over clear', 22),
                    pixel('empty base', (42, 4, 60, 30), RED, fill=0), clipped('over empty', 42)])


def clipped_layers():
    """Over a red box: a clipped invert masked to its right part, a Multiply box, a box at
    50 % and a Screen one at 70 %, each clipped; a hidden clipped box; then a box clipped to a
    masked colour fill and one clipped to a shape."""
    return grouped([pixel('base', (6, 4, 40, 30), RED),
                    invert('clipped invert', (24, 0, 64, 48), clip=True),
                    pixel('multiply', (0, 0, 20, 20), BLUE, mode='mul ', clip=True),
                    pixel('half', (14, 10, 34, 40), GREEN, opacity=128, clip=True),
                    pixel('screen', (30, 2, 60, 24), YELLOW, mode='scrn', opacity=179, clip=True),
                    pixel('hidden clipped', (0, 0, 64, 48), BLUE, hidden=True, clip=True),
                    dict(kind='colour', name='fill base', colour=YELLOW, mask=(4, 34, 30, 46)),
                    pixel('over fill', (16, 30, 44, 48), BLUE, clip=True),
                    dict(kind='shape', name='shape base', rect=(46, 28, 62, 44), colour=GREEN),
                    pixel('over shape', (40, 36, 64, 48), RED, opacity=230, clip=True)])


def clipped_in_groups():
    """In a Normal group and in a pass-through one, a box clipped to the group's first layer;
    an invert clipped to the first layer of the pass-through group."""
    return grouped([group('normal', [pixel('first', (4, 4, 28, 24), RED), pixel('clipped', (14, 14, 40, 44), BLUE, clip=True)],
                          False),
                    group('passing', [pixel('first', (36, 4, 60, 30), GREEN),
                                      invert('clipped invert', (44, 0, 64, 48), clip=True),
                                      pixel('clipped', (30, 20, 50, 44), YELLOW, mode='mul ', clip=True)], True)])


def nested_modes():
    """Layers in modes inside nested groups: in a Normal group at 70 %, a Multiply box partly
    past the box below it and a pass-through group of a Screen and an Overlay box; beside
    it, a pass-through group at 50 % holding a Multiply box and a pass-through group with an
    invert."""
    normal = group('normal', [pixel('under', (4, 4, 26, 30), RED), pixel('multiply', (14, 10, 34, 40), BLUE, mode='mul '),
                              group('inner', [pixel('screen', (2, 20, 20, 44), GREEN, mode='scrn'),
                                              pixel('overlay', (20, 2, 30, 46), YELLOW, mode='over')], True)],
                   False, opacity=179)
    passing = group('half', [pixel('multiply', (38, 6, 60, 30), GREEN, mode='mul '),
                             group('inner', [invert('invert', (44, 16, 64, 48))], True)], True, opacity=128)
    return grouped([normal, passing])


def clipped_to_pass_through():
    """A pass-through group holding a red box and an invert over the page's right part, as a
    base: the invert reaches below the group as it does unclipped, and a Multiply box and a
    clipped invert show inside the red box alone."""
    return grouped([group('passing', [pixel('red', (6, 4, 40, 30), RED), invert('invert', (20, 0, 64, 48))], True),
                    pixel('multiply', (10, 10, 60, 44), BLUE, mode='mul ', clip=True),
                    invert('clipped invert', (0, 20, 64, 48), clip=True)])


def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {
        'grouped-pass-through-modes.psd': pass_through(),
        'grouped-pass-through-half.psd': pass_through(128),
        'grouped-pass-in-normal.psd': pass_in_normal(),
        'grouped-normal-in-pass.psd': normal_in_pass(),
        'grouped-normal-masked-hidden.psd': normal_groups(),
        'grouped-clipped-bases.psd': clipped_bases(),
        'grouped-clipped-layers.psd': clipped_layers(),
        'grouped-clipped-in-groups.psd': clipped_in_groups(),
        'grouped-nested-modes.psd': nested_modes(),
        'grouped-clipped-to-pass-through.psd': clipped_to_pass_through(),
        'grouped-knockout-pass-through.psd': knockouts_passing_through(),
        'grouped-knockout-deep-in-groups.psd': deep_knockouts_in_groups(),
        'grouped-knockout-groups.psd': knocking_groups(),
        'grouped-clipped-apart-bases.psd': clipped_apart_bases(),
    }
    rich.write_fixtures(folder, files)


# --- knockouts and clipped layers mixed apart ---
def knockouts_passing_through():
    """Over a red box, a pass-through group holding a blue box, a box at fill 0 knocking out
    shallow (the red box below the group shows) and one at fill 50 % knocking out deep (the
    background layer shows through its half-faded colour)."""
    return grouped([pixel('below', (2, 4, 62, 44), RED),
                    group('passing', [pixel('member', (6, 8, 58, 40), BLUE),
                                      pixel('shallow', (10, 12, 28, 36), GREEN, fill=0, knockout=1),
                                      pixel('deep', (36, 12, 54, 36), YELLOW, fill=128, knockout=2)], True)],
                   background=True)


def deep_knockouts_in_groups():
    """Over a red box, boxes knocking out deep through groups drawn apart, down to the
    background layer: in a Normal group; in a Normal group inside another; in a pass-through
    group inside a Normal one."""
    return grouped([pixel('below', (1, 4, 63, 44), RED),
                    group('normal', [pixel('member', (2, 8, 20, 40), BLUE),
                                     pixel('deep', (5, 12, 17, 36), YELLOW, fill=0, knockout=2)], False),
                    group('outer', [pixel('outer member', (22, 8, 41, 40), GREEN),
                                    group('inner', [pixel('inner member', (24, 10, 39, 38), BLUE),
                                                    pixel('deep inner', (27, 14, 36, 34), YELLOW, fill=128,
                                                          knockout=2)], False)], False),
                    group('outer passing', [pixel('outer member', (43, 8, 62, 40), GREEN),
                                            group('inner', [pixel('inner member', (45, 10, 60, 38), BLUE),
                                                            pixel('deep inner', (48, 14, 57, 34), YELLOW, fill=0,
                                                                  knockout=2)], True)], False)],
                   background=True)


def knocking_groups():
    """Over a red box, groups knocking out with the shape their members make together: a
    Normal group of two half-opaque boxes, shallow; a pass-through group of a half-opaque
    box and a Multiply box, deep. Under them the background layer shows, not the red box."""
    return grouped([pixel('below', (2, 4, 62, 44), RED),
                    group('knocking', [pixel('half', (6, 10, 24, 38), BLUE, opacity=128),
                                       pixel('half too', (14, 16, 30, 32), GREEN, opacity=128)], False, knockout=1),
                    group('passing knocking', [pixel('half', (36, 10, 58, 38), YELLOW, opacity=128),
                                               pixel('multiply', (40, 16, 54, 32), BLUE, mode='mul ')], True,
                          knockout=2)],
                   background=True)


def clipped_apart_bases():
    """Bases that do not blend what is clipped to them as a group: a Normal group at half
    opacity with a Multiply box clipped to it; a box at half opacity with a clipped invert
    and a clipped Screen box; a pass-through group holding an invert with a clipped Multiply
    box. Each clipped layer mixes with all that lies below it, within its base's shape."""
    return grouped([group('group base', [pixel('red', (2, 6, 20, 42), RED), pixel('blue', (8, 14, 16, 30), BLUE)],
                          False, opacity=128, apart=True),
                    pixel('multiply', (0, 0, 14, 48), GREEN, mode='mul ', clip=True),
                    pixel('base', (22, 6, 42, 42), RED, opacity=128, apart=True),
                    invert('clipped invert', (32, 0, 64, 48), clip=True),
                    pixel('screen', (20, 20, 64, 34), YELLOW, mode='scrn', clip=True),
                    group('passing base', [pixel('green', (44, 6, 62, 42), GREEN), invert('invert', (50, 0, 64, 24))],
                          True, apart=True),
                    pixel('multiply', (40, 18, 64, 36), BLUE, mode='mul ', clip=True)])


if __name__ == '__main__':
    rich.run(main)
