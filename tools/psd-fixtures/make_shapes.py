#!/usr/bin/env python3
"""Writes tests/data/psd/shape-*.psd: shape layers (fill layers bounded by a vector mask) over
a pale backdrop, one document for each way sub-paths meet (combined, subtracted,
intersected, excluded), a shape whose layer rectangle is empty, half-transparent circles
drawn with curves, a vector mask at half density and a picture with an inverted outline.
Each flattened picture is worked out here from the same outlines, sampled 8 x 8 times a
pixel; beside each document, <name>.0.png holds ImageMagick's reading of that picture,
committed so that CI needs no ImageMagick. Standard library only, from the published
format alone.
    tools/psd-fixtures/make_shapes.py [folder]"""
import os, shutil, subprocess, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_rich import u8, u16, i16, u32, i32, pad, dblock, Rgb
from make_merged import layer, add_block, block, document, version_info

W, H = 64, 48
PALE = (235, 225, 200)
SAMPLES = 8
EXCLUDE, COMBINE, SUBTRACT, INTERSECT = 0, 1, 2, 3
KAPPA = 0.5522847498


def fixed(v, side):
    return i32(round(v / side * (1 << 24)))


def point(x, y):
    return fixed(y, H) + fixed(x, W)


def knot(anchor, before=None, after=None):
    before, after = before or anchor, after or anchor
    return u16(1) + point(*before) + point(*anchor) + point(*after)


def sub_path(knots, operation):
    return u16(0) + u16(len(knots)) + i16(operation) + u16(0) + b'\0' * 18 + b''.join(knots)


def rect_path(rect, operation):
    l, t, r, b = rect
    return sub_path([knot((l, t)), knot((r, t)), knot((r, b)), knot((l, b))], operation)


def circle_path(cx, cy, radius, operation):
    k = radius * KAPPA
    return sub_path([knot((cx, cy - radius), (cx - k, cy - radius), (cx + k, cy - radius)),
                     knot((cx + radius, cy), (cx + radius, cy - k), (cx + radius, cy + k)),
                     knot((cx, cy + radius), (cx + k, cy + radius), (cx - k, cy + radius)),
                     knot((cx - radius, cy), (cx - radius, cy + k), (cx - radius, cy - k))], operation)


def vector_mask(paths, flags=0):
    fill_rule = u16(6) + b'\0' * 24
    return u32(3) + u32(flags) + fill_rule + b''.join(paths)


def in_rect(rect):
    l, t, r, b = rect
    return lambda x, y: l <= x < r and t <= y < b


def in_circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 < radius ** 2


def combine(shapes):
    """shapes: [(inside(x, y), operation)] in order; answers inside(x, y) of the whole."""
    def inside(x, y):
        covered = False
        for test, operation in shapes:
            here = test(x, y)
            if operation == COMBINE:
                covered = covered or here
            elif operation == SUBTRACT:
                covered = covered and not here
            elif operation == INTERSECT:
                covered = covered and here
            else:
                covered = covered != here
        return covered
    return inside


def coverage(inside):
    """Part of each pixel inside, 0..1."""
    out = []
    for y in range(H):
        for x in range(W):
            hits = sum(inside(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES)
                       for j in range(SAMPLES) for i in range(SAMPLES))
            out.append(hits / SAMPLES ** 2)
    return out


def backdrop():
    n = W * H
    return layer('backdrop', (0, 0, H, W), [(c, [PALE[c] / 255] * n) for c in range(3)] + [(-1, [1.0] * n)], 8)


def shape_layer(name, colour, paths, bounds, opacity=255, mask=b'', flags=0):
    """A solid-colour fill layer whose pixels (as the writer drew them) fill its rectangle."""
    top, left, bottom, right = bounds
    n = (bottom - top) * (right - left)
    channels = [(c, [colour[c] / 255] * n) for c in range(3)] + [(-1, [1.0] * n)]
    rec, data = layer(name, bounds, channels, 8, mask, opacity=opacity)
    rec = add_block(rec, block(b'SoCo', dblock([('Clr ', Rgb(*colour))])))
    return add_block(rec, block(b'vmsk', vector_mask(paths, flags))), data


def flatten(parts):
    """parts: [(colour, alpha per pixel 0..1)] bottom first, over the backdrop."""
    pixels = [list(PALE) for _ in range(W * H)]
    for colour, alpha in parts:
        for i, a in enumerate(alpha):
            pixels[i] = [p * (1 - a) + c * a for p, c in zip(pixels[i], colour)]
    planes = [[p[c] / 255 for p in pixels] for c in range(3)]
    return planes + [[1.0] * (W * H)]


def shape_document(layers, parts):
    return document(3, 8, 4, flatten(parts), [backdrop()] + layers, version_info(True), size=(W, H))


RED = (200, 30, 40)
A = (8, 8, 36, 32)
B = (24, 16, 56, 40)


def two_rects(operation):
    paths = [rect_path(A, COMBINE), rect_path(B, operation)]
    inside = combine([(in_rect(A), COMBINE), (in_rect(B), operation)])
    bounds = (8, 8, 40, 56)
    return shape_document([shape_layer('shape', RED, paths, bounds)], [(RED, coverage(inside))])


def empty_bounds():
    rect = (16, 12, 48, 36)
    dark = (20, 20, 30)
    return shape_document([shape_layer('shape', dark, [rect_path(rect, COMBINE)], (0, 0, 0, 0))],
                          [(dark, coverage(in_rect(rect)))])


def circles():
    layers, parts = [], []
    for name, colour, (cx, cy) in (('red', (230, 20, 20), (22, 18)), ('green', (20, 200, 40), (42, 18)),
                                   ('blue', (30, 40, 230), (32, 32))):
        radius = 13
        bounds = (cy - radius, cx - radius, cy + radius, cx + radius)
        layers.append(shape_layer(name, colour, [circle_path(cx, cy, radius, COMBINE)], bounds, opacity=128))
        parts.append((colour, [a * 128 / 255 for a in coverage(in_circle(cx, cy, radius))]))
    return shape_document(layers, parts)


def half_density():
    """Outside its outline the fill shows at half strength: the mask hides only half."""
    rect = (16, 12, 48, 36)
    density = 128
    # Rectangle, default colour and flags of an empty raster mask, then the vector mask's density.
    mask = i32(0) * 4 + u8(0) + u8(0x10) + u8(0x04) + u8(density) + b'\0\0'
    inside = coverage(in_rect(rect))
    shown = [1 - density / 255 * (1 - a) for a in inside]
    return shape_document([shape_layer('shape', RED, [rect_path(rect, COMBINE)], (0, 0, H, W), mask=mask)],
                          [(RED, shown)])


def inverted_picture():
    """A picture over the page whose inverted outline cuts a round hole into it."""
    n = W * H
    colour = lambda x, y: ((x * 4) % 256, (y * 5) % 256, 120)
    pixels = [colour(x, y) for y in range(H) for x in range(W)]
    channels = [(c, [p[c] / 255 for p in pixels]) for c in range(3)] + [(-1, [1.0] * n)]
    rec, data = layer('picture', (0, 0, H, W), channels, 8)
    rec = add_block(rec, block(b'vmsk', vector_mask([circle_path(32, 24, 14, COMBINE)], 0x01)))
    hole = coverage(in_circle(32, 24, 14))
    flat = [list(PALE) for _ in range(n)]
    for i, a in enumerate(hole):
        flat[i] = [p * a + c * (1 - a) for p, c in zip(PALE, pixels[i])]
    planes = [[p[c] / 255 for p in flat] for c in range(3)] + [[1.0] * n]
    return document(3, 8, 4, planes, [backdrop(), (rec, data)], version_info(True), size=(W, H))


def raster_and_outline():
    """A picture with a raster mask showing its left half and an outline (a circle) beside
    it: only where both show does the picture."""
    n = W * H
    colour = (40, 90, 200)
    channels = [(c, [colour[c] / 255] * n) for c in range(3)] + [(-1, [1.0] * n)]
    half = (0, 0, H, 32)
    channels.append((-2, [1.0] * (H * 32)))
    mask = i32(half[0]) + i32(half[1]) + i32(half[2]) + i32(half[3]) + u8(0) + u8(0) + b'\0\0'
    rec, data = layer('picture', (0, 0, H, W), channels, 8, mask)
    rec = add_block(rec, block(b'vmsk', vector_mask([circle_path(32, 24, 16, COMBINE)])))
    circle = coverage(in_circle(32, 24, 16))
    shown = [a if i % W < 32 else 0.0 for i, a in enumerate(circle)]
    return shape_document([(rec, data)], [(colour, shown)])


def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {
        'shape-combine.psd': two_rects(COMBINE),
        'shape-subtract.psd': two_rects(SUBTRACT),
        'shape-intersect.psd': two_rects(INTERSECT),
        'shape-exclude.psd': two_rects(EXCLUDE),
        'shape-empty-bounds.psd': empty_bounds(),
        'shape-circles.psd': circles(),
        'shape-half-density.psd': half_density(),
        'shape-inverted-picture.psd': inverted_picture(),
        'shape-raster-and-outline.psd': raster_and_outline(),
    }
    for name, data in files.items():
        path = os.path.join(folder, name)
        with open(path, 'wb') as f:
            f.write(data)
        if shutil.which('convert'):
            subprocess.run(['convert', path + '[0]', '-depth', '8', '-define', 'png:exclude-chunks=date,time',
                            'png32:' + path[:-4] + '.0.png'], check=True)


if __name__ == '__main__':
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'data', 'psd')
    main(sys.argv[1] if len(sys.argv) > 1 else root)
