#!/usr/bin/env python3
"""Writes tests/data/psd/drawn-*.psd: small documents, each after a file of another editor
that the page drew unlike its own flattened picture: outlines whose sub-paths all
intersect or all subtract, an outline filled by the non-zero rule, a shape whose stroke
lies outside its outline, sibling groups (the
upper one must stay on top), and a gradient fill whose offset is far past any page. The
flattened pictures are worked out here from the same outlines and rectangles (8 x 8
samples a pixel). Standard library only, from the published format alone.
    tools/psd-fixtures/make_drawn.py [folder]"""
import math, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_rich as rich
from make_rich import u16, i16, u32, f64
from make_merged import layer, add_block, block, document, version_info, red_blue_gradient
from make_shapes import (W, H, PALE, SUBTRACT, INTERSECT, COMBINE, knot, coverage, backdrop, shape_layer,
                         shape_document, in_rect, vector_mask)

RED = (200, 30, 40)
BLUE = (30, 60, 210)
A = (8, 8, 36, 32)
B = (24, 16, 56, 40)
WHOLE = (0, 0, H, W)
NON_ZERO = 2


def sub_path(knots, operation, fill_rule=0):
    return u16(0) + u16(len(knots)) + i16(operation) + u16(fill_rule) + b'\0' * 18 + b''.join(knots)


def rect_path(rect, operation):
    l, t, r, b = rect
    return sub_path([knot((l, t)), knot((r, t)), knot((r, b)), knot((l, b))], operation)


def both_intersect():
    """Two rectangles that each intersect: what they share shows (a first shape that
    intersects meets the whole page)."""
    paths = [rect_path(A, INTERSECT), rect_path(B, INTERSECT)]
    inside = lambda x, y: in_rect(A)(x, y) and in_rect(B)(x, y)
    return shape_document([shape_layer('shared', RED, paths, WHOLE)], [(RED, coverage(inside))])


def all_subtract():
    """One rectangle subtracted from nothing drawn before: all but the rectangle shows."""
    inside = lambda x, y: not in_rect(A)(x, y)
    return shape_document([shape_layer('holed', RED, [rect_path(A, SUBTRACT)], WHOLE)], [(RED, coverage(inside))])


def star_points(cx, cy, radius):
    corners = [(cx + radius * math.sin(2 * math.pi * i / 5), cy - radius * math.cos(2 * math.pi * i / 5))
               for i in range(5)]
    return [corners[(2 * i) % 5] for i in range(5)]


def winding(points, x, y):
    turns = 0
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        if y0 <= y < y1 and (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) > 0:
            turns += 1
        elif y1 <= y < y0 and (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) < 0:
            turns -= 1
    return turns


def non_zero_star():
    """A five-pointed star drawn in one stroke, filled by the non-zero rule: its middle shows."""
    points = star_points(32, 25, 22)
    path = sub_path([knot(p) for p in points], COMBINE, NON_ZERO)
    inside = lambda x, y: winding(points, x, y) != 0
    return shape_document([shape_layer('star', BLUE, [path], WHOLE)], [(BLUE, coverage(inside))])


def plain(name, rect, colour):
    l, t, r, b = rect
    n = (r - l) * (b - t)
    return layer(name, (t, l, b, r), [(c, [colour[c] / 255] * n) for c in range(3)] + [(-1, [1.0] * n)], 8)


def sectioned(record, kind):
    rec, data = record
    return add_block(rec, block(b'lsct', u32(kind) + b'8BIMpass')), data


def sibling_groups():
    """Two groups side by side at the top level, each holding one rectangle; the upper
    group's blue covers the lower group's red where they meet."""
    empty = [(0, []), (1, []), (2, []), (-1, [])]
    end = lambda: sectioned(layer('</Layer group>', (0, 0, 0, 0), empty, 8), 3)
    layers = [backdrop(), end(), plain('red', A, RED), sectioned(layer('lower', (0, 0, 0, 0), empty, 8), 1),
              end(), plain('blue', B, BLUE), sectioned(layer('upper', (0, 0, 0, 0), empty, 8), 1)]
    parts = [(RED, coverage(in_rect(A))), (BLUE, coverage(in_rect(B)))]
    from make_shapes import flatten
    return document(3, 8, 4, flatten(parts), layers, version_info(True), size=(W, H))


def far_gradient():
    """A gradient fill whose offset lies about 1e306 pages away. The flattened picture is the
    backdrop: no editor draws such a file alike, the page must only open and draw it."""
    data = red_blue_gradient((255, 0, 0), (0, 0, 255), 45.0)
    far = f64(1.8e306)
    at = data.index(b'Hrzn')
    # The two percent units of the offset, both far off.
    data = data[:at] + data[at:].replace(f64(0.0), far, 2)
    flat = [[PALE[c] / 255] * (W * H) for c in range(3)] + [[1.0] * (W * H)]
    return document(3, 8, 4, flat, [backdrop(), rich.layer('far', (0, 0, 0, 0), [('GdFl', data)])],
                    version_info(True), size=(W, H))


def stroked_shape():
    """A solid-colour shape with a stroke outside its outline, drawn by its writer into the
    layer's pixels: the stroke shows beyond the outline."""
    width = 3
    l, t, r, b = A
    outer = (l - width, t - width, r + width, b + width)
    ol, ot, o_r, ob = outer
    pixels = [RED if in_rect(A)(x + 0.5, y + 0.5) else BLUE for y in range(ot, ob) for x in range(ol, o_r)]
    n = len(pixels)
    rec, data = layer('stroked', (ot, ol, ob, o_r), [(c, [p[c] / 255 for p in pixels]) for c in range(3)]
                      + [(-1, [1.0] * n)], 8)
    rec = add_block(rec, block(b'SoCo', rich.dblock([('Clr ', rich.Rgb(*RED))])))
    rec = add_block(rec, block(b'vmsk', vector_mask([rect_path(A, COMBINE)])))
    stroke = rich.dblock([('strokeStyleVersion', rich.Lng(2)), ('strokeEnabled', rich.Bol(True)),
                          ('fillEnabled', rich.Bol(True)), ('strokeStyleLineWidth', rich.Unt('#Pxl', 2.0 * width))])
    rec = add_block(rec, block(b'vstk', stroke))
    inside_outer = in_rect(outer)
    parts = [(BLUE, coverage(inside_outer)), (RED, coverage(in_rect(A)))]
    return shape_document([(rec, data)], parts)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {
        'drawn-outline-intersect.psd': both_intersect(),
        'drawn-outline-subtract.psd': all_subtract(),
        'drawn-outline-non-zero.psd': non_zero_star(),
        'drawn-sibling-groups.psd': sibling_groups(),
        'drawn-gradient-far.psd': far_gradient(),
        'drawn-shape-stroke.psd': stroked_shape(),
    }
    rich.write_fixtures(folder, files)

if __name__ == '__main__':
    rich.run(main)
