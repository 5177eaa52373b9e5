#!/usr/bin/env python3
"""Writes tests/data/psd/rich-*.psd: layered documents with the blocks no Debian tool writes
(type layers, adjustment and fill layers, layer effects, patterns), from the published
format alone. Standard library only; shares nothing with the program's own writer.
    tools/psd-fixtures/make_rich.py [folder]
    tools/psd-fixtures/make_rich.py --hostile [folder]   (damaged blocks for tests/data/hostile/psd)"""
import os, struct, sys

DPI = 144

def u8(v): return struct.pack('>B', v)
def u16(v): return struct.pack('>H', v & 0xFFFF)
def i16(v): return struct.pack('>h', v)
def u32(v): return struct.pack('>I', v & 0xFFFFFFFF)
def i32(v): return struct.pack('>i', v)
def f32(v): return struct.pack('>f', v)
def f64(v): return struct.pack('>d', v)
def pad(b, n): return b + b'\0' * (-len(b) % n)
def ustr(s):
    units = s.encode('utf-16-be')
    return u32(len(units) // 2 + 1) + units + b'\0\0'

# --- descriptors: items are (type, payload) pairs built by the helpers below ---
def ident(k):
    k = k.encode('latin-1')
    return u32(0) + k if len(k) == 4 else u32(len(k)) + k
def desc(cls, items, name=''):
    out = ustr(name) + ident(cls) + u32(len(items))
    for key, (typ, payload) in items:
        out += ident(key) + typ + payload
    return out
def Obj(cls, items): return (b'Objc', desc(cls, items))
def Lst(values): return (b'VlLs', u32(len(values)) + b''.join(t + p for t, p in values))
def Dbl(v): return (b'doub', f64(v))
def Unt(unit, v): return (b'UntF', unit.encode() + f64(v))
def Txt(s): return (b'TEXT', ustr(s))
def Enm(t, v): return (b'enum', ident(t) + ident(v))
def Lng(v): return (b'long', i32(v))
def Bol(v): return (b'bool', u8(1 if v else 0))
def Raw(b): return (b'tdta', u32(len(b)) + b)
def Rgb(r, g, b): return Obj('RGBC', [('Rd  ', Dbl(r)), ('Grn ', Dbl(g)), ('Bl  ', Dbl(b))])

# --- text engine data ---
def edata(v, ind=0):
    t = '\t' * ind
    if isinstance(v, dict):
        return b'<<\n' + b''.join(('%s\t/%s ' % (t, k)).encode() + edata(x, ind + 1) + b'\n' for k, x in v.items()) + t.encode() + b'>>'
    if isinstance(v, list):
        return b'[' + b''.join(b' ' + edata(x, ind + 1) for x in v) + b' ]'
    if isinstance(v, bool):
        return b'true' if v else b'false'
    if isinstance(v, int):
        return str(v).encode()
    if isinstance(v, float):
        s = repr(v)
        return s.encode() if '.' in s else (s + '.0').encode()
    if isinstance(v, Name):
        return b'/' + v.n.encode()
    raw = b'\xfe\xff' + v.encode('utf-16-be')
    return b'(' + raw.replace(b'\\', b'\\\\').replace(b'(', b'\\(').replace(b')', b'\\)') + b')'
class Name:
    def __init__(self, n): self.n = n

def px(points): return float(points * DPI / 72)

def text_layer(paragraphs, fonts, box=None, vertical=False, anti_alias='AnSm'):
    """paragraphs: [(justification, [(text, font index, points, bold, underline)])]; anti_alias:
    the record's smoothing ('AnSm', 'antiAliasPlatformGray', ...)."""
    whole, para_runs, para_lengths, style_runs, style_lengths = '', [], [], [], []
    for pi, (just, runs) in enumerate(paragraphs):
        plen = 0
        for ri, (t, font, size, bold, under) in enumerate(runs):
            if ri == len(runs) - 1 and pi < len(paragraphs) - 1:
                t += '\r'
            whole += t
            plen += len(t)
            style_runs.append({'StyleSheet': {'StyleSheetData': {
                'Font': font, 'FontSize': px(size), 'FauxBold': bold, 'Underline': under,
                'AutoLeading': True, 'HorizontalScale': 1.0, 'VerticalScale': 1.0,
                'FillColor': {'Type': 1, 'Values': [1.0, 0.0, 0.0, 0.0]}}}})
            style_lengths.append(len(t))
        para_runs.append({'ParagraphSheet': {'DefaultStyleSheet': 0, 'Properties': {
            'Justification': just, 'FirstLineIndent': 0.0, 'StartIndent': 0.0, 'EndIndent': 0.0,
            'SpaceBefore': px(6), 'SpaceAfter': 0.0, 'AutoHyphenate': True}}})
        para_lengths.append(plen)
    whole += '\r'
    para_lengths[-1] += 1
    style_lengths[-1] += 1
    shape = {'ShapeType': 1 if box else 0, 'Procession': 0,
             'Lines': {'WritingDirection': 1 if vertical else 0, 'Children': []},
             'Cookie': {'Photoshop': {'ShapeType': 1 if box else 0,
                                      'TransformPoint0': [1.0, 0.0], 'TransformPoint1': [0.0, 1.0],
                                      'TransformPoint2': [0.0, 0.0]}}}
    if box:
        shape['Cookie']['Photoshop']['BoxBounds'] = [float(v) for v in box]
    else:
        shape['Cookie']['Photoshop']['PointBase'] = [0.0, 0.0]
    engine = {'EngineDict': {
        'Editor': {'Text': whole},
        'ParagraphRun': {'RunArray': para_runs, 'RunLengthArray': para_lengths, 'IsJoinable': 1},
        'StyleRun': {'RunArray': style_runs, 'RunLengthArray': style_lengths, 'IsJoinable': 2},
        'Rendered': {'Version': 1, 'Shapes': {'WritingDirection': 2 if vertical else 0, 'Children': [shape]}}},
        'ResourceDict': {'FontSet': [{'Name': f, 'Script': 0, 'FontType': 1, 'Synthetic': 0} for f in fonts],
                         'StyleSheetSet': [{'Name': 'Normal RGB', 'StyleSheetData': {'FontSize': 12.0}}],
                         'TheNormalStyleSheet': 0},
        'DocumentResources': {'FontSet': [{'Name': f, 'Script': 0, 'FontType': 1, 'Synthetic': 0} for f in fonts]}}
    bounds = lambda cls: Obj(cls, [('Left', Unt('#Pnt', 0.0)), ('Top ', Unt('#Pnt', -20.0)),
                                   ('Rght', Unt('#Pnt', 60.0)), ('Btom', Unt('#Pnt', 8.0))])
    d = desc('TxLr', [('Txt ', Txt(whole)), ('textGridding', Enm('textGridding', 'None')),
                      ('Ornt', Enm('Ornt', 'Vrtc' if vertical else 'Hrzn')), ('AntA', Enm('Annt', anti_alias)),
                      ('bounds', bounds('bounds')), ('boundingBox', bounds('boundingBox')),
                      ('TextIndex', Lng(0)), ('EngineData', Raw(b'\n\n' + edata(engine) + b'\n'))])
    warp = desc('warp', [('warpStyle', Enm('warpStyle', 'warpArc')), ('warpValue', Dbl(30.0)),
                         ('warpPerspective', Dbl(0.0)), ('warpPerspectiveOther', Dbl(0.0)),
                         ('warpRotate', Enm('Ornt', 'Hrzn'))])
    body = u16(1) + b''.join(f64(v) for v in (1, 0, 0, 1, 4, 20)) + u16(50) + u32(16) + d
    body += u16(1) + u32(16) + warp + b''.join(f64(v) for v in (0, 0, 60, 28))
    return body

# --- adjustment blocks ---
def dblock(items): return u32(16) + desc('null', items)

def gradient_desc():
    return Obj('Grdn', [('Nm  ', Txt('Two')), ('GrdF', Enm('GrdF', 'CstS')), ('Intr', Dbl(4096.0)),
                        ('Clrs', Lst([Obj('Clrt', [('Clr ', Rgb(255, 0, 0)), ('Type', Enm('Clry', 'UsrS')),
                                                  ('Lctn', Lng(0)), ('Mdpn', Lng(50))]),
                                      Obj('Clrt', [('Clr ', Rgb(0, 0, 255)), ('Type', Enm('Clry', 'UsrS')),
                                                  ('Lctn', Lng(4096)), ('Mdpn', Lng(50))])])),
                        ('Trns', Lst([Obj('TrnS', [('Opct', Unt('#Prc', 100.0)), ('Lctn', Lng(0)), ('Mdpn', Lng(50))]),
                                      Obj('TrnS', [('Opct', Unt('#Prc', 50.0)), ('Lctn', Lng(4096)), ('Mdpn', Lng(50))])]))])

PATTERN_ID = '6b1f1f3c-0000-4000-8000-00000000beef'
def pattern_ref(): return Obj('Ptrn', [('Nm  ', Txt('Checks')), ('Idnt', Txt(PATTERN_ID))])

def curve(points): return u16(len(points)) + b''.join(u16(o) + u16(i) for i, o in points)

ADJUSTMENTS = [
    ('SoCo', dblock([('Clr ', Rgb(10, 200, 30))])),
    ('GdFl', dblock([('Grad', gradient_desc()), ('Angl', Unt('#Ang', 45.0)), ('Type', Enm('GrdT', 'Lnr ')),
                     ('Rvrs', Bol(False)), ('Dthr', Bol(False)), ('Algn', Bol(True)), ('Scl ', Unt('#Prc', 80.0)),
                     ('Ofst', Obj('Pnt ', [('Hrzn', Unt('#Prc', 0.0)), ('Vrtc', Unt('#Prc', 0.0))]))])),
    ('PtFl', dblock([('Ptrn', pattern_ref()), ('Lnkd', Bol(True)), ('Scl ', Unt('#Prc', 50.0)), ('Angl', Unt('#Ang', 30.0))])),
    ('brit', i16(20) + i16(-10) + i16(127) + u8(0)),
    ('levl', u16(2) + b''.join(u16(a) + u16(b) + u16(c) + u16(d) + u16(g) for a, b, c, d, g in
                              [(10, 240, 5, 250, 150)] + [(0, 255, 0, 255, 100)] * 28)),
    ('curv', u8(0) + u16(1) + u32(1) + curve([(0, 0), (128, 160), (255, 255)]) +
             b'Crv ' + u16(4) + u32(1) + u16(0) + curve([(0, 0), (128, 160), (255, 255)])),
    ('expA', u16(1) + f32(1.5) + f32(0.0) + f32(0.8)),
    ('vibA', dblock([('vibrance', Lng(25)), ('Strt', Lng(-15))])),
    ('hue2', u16(2) + u8(0) + u8(0) + i16(0) * 3 + i16(10) + i16(20) + i16(-5) +
             b''.join(i16(a) for _ in range(6) for a in (315, 345, 15, 45, 0, 0, 0))),
    ('hue ', u16(2) + u8(0) + u8(0) + i16(0) * 3 + i16(-30) + i16(0) + i16(0) +
             b''.join(i16(a) for _ in range(6) for a in (315, 345, 15, 45, 0, 0, 0))),
    ('blnc', b''.join(i16(v) for v in (10, 0, -10, 0, 20, 0, -5, 0, 5)) + u8(1) + u8(0)),
    ('blwh', dblock([('Rd  ', Lng(40)), ('Yllw', Lng(60)), ('Grn ', Lng(40)), ('Cyn ', Lng(60)), ('Bl  ', Lng(20)),
                     ('Mgnt', Lng(80)), ('useTint', Bol(True)), ('tintColor', Rgb(225, 211, 179)),
                     ('bwPresetKind', Lng(1)), ('blackAndWhitePresetFileName', Txt(''))])),
    ('nvrt', b''),
    ('post', u16(6) + u16(0)),
    ('thrs', u16(100) + u16(0)),
    ('selc', u16(1) + u16(1) + i16(0) * 4 + b''.join(i16(v) for c in range(9) for v in (c, -c, 2 * c, 0))),
    ('phfl', u16(3) + i32(0) * 3 + i32(25) + u8(1)),
    ('mixr', u16(1) + u16(0) + i16(100) * 20),
    ('clrL', u16(1) + dblock([])),
    ('grdm', u16(1) + u8(0) + u8(0) + ustr('Map') + u16(0) + u16(0) + u16(2) + u16(4096) + u16(32) +
             u16(0) + i32(0) + u16(0) + u16(0) + i32(0) + u16(0) + u16(0) * 8 + u16(0)),
]

# --- effects ---
def contour(): return Obj('ShpC', [('Nm  ', Txt('Linear')), ('Crv ', Lst([
    Obj('CrPt', [('Hrzn', Dbl(0.0)), ('Vrtc', Dbl(0.0))]), Obj('CrPt', [('Hrzn', Dbl(255.0)), ('Vrtc', Dbl(255.0))])]))])
def common(mode, opacity, colour=None):
    items = [('enab', Bol(True)), ('present', Bol(True)), ('showInDialog', Bol(True)), ('Md  ', Enm('BlnM', mode))]
    if colour:
        items.append(('Clr ', Rgb(*colour)))
    return items + [('Opct', Unt('#Prc', float(opacity)))]
def shadow(cls, dist):
    return Obj(cls, common('Mltp', 60, (0, 0, 0)) + [('uglg', Bol(False)), ('lagl', Unt('#Ang', 45.0)),
               ('Dstn', Unt('#Pxl', float(dist))), ('Ckmt', Unt('#Pxl', 10.0)), ('blur', Unt('#Pxl', 7.0)),
               ('Nose', Unt('#Prc', 0.0)), ('AntA', Bol(False)), ('TrnS', contour())])
def glow(cls, extra):
    return Obj(cls, common('Scrn', 70, (255, 255, 190)) + [('GlwT', Enm('BETE', 'SfBL')), ('Ckmt', Unt('#Pxl', 5.0)),
               ('blur', Unt('#Pxl', 9.0)), ('Nose', Unt('#Prc', 0.0)), ('AntA', Bol(False)), ('TrnS', contour()),
               ('Inpr', Unt('#Prc', 50.0)), ('ShdN', Unt('#Prc', 0.0))] + extra)
def bevel():
    return Obj('ebbl', [('enab', Bol(True)), ('present', Bol(True)), ('hglM', Enm('BlnM', 'Scrn')), ('hglC', Rgb(255, 255, 255)),
                        ('hglO', Unt('#Prc', 75.0)), ('sdwM', Enm('BlnM', 'Mltp')), ('sdwC', Rgb(0, 0, 0)), ('sdwO', Unt('#Prc', 75.0)),
                        ('bvlT', Enm('bvlT', 'PrBL')), ('bvlS', Enm('BESl', 'Embs')), ('uglg', Bol(True)), ('lagl', Unt('#Ang', 120.0)),
                        ('Lald', Unt('#Ang', 30.0)), ('srgR', Unt('#Prc', 150.0)), ('blur', Unt('#Pxl', 6.0)),
                        ('bvlD', Enm('BESs', 'Out ')), ('TrnS', contour()), ('Sftn', Unt('#Pxl', 2.0))])
def satin():
    return Obj('ChFX', common('Mltp', 50, (20, 20, 20)) + [('AntA', Bol(True)), ('Invr', Bol(True)), ('lagl', Unt('#Ang', 19.0)),
               ('Dstn', Unt('#Pxl', 11.0)), ('blur', Unt('#Pxl', 14.0)), ('MpgS', contour())])
def overlay(): return Obj('SoFi', common('Nrml', 100, (255, 0, 0)))
def grad_overlay():
    return Obj('GrFl', common('Nrml', 90) + [('Grad', gradient_desc()), ('Angl', Unt('#Ang', 90.0)), ('Type', Enm('GrdT', 'Rdl ')),
               ('Rvrs', Bol(False)), ('Dthr', Bol(False)), ('Algn', Bol(True)), ('Scl ', Unt('#Prc', 100.0)),
               ('Ofst', Obj('Pnt ', [('Hrzn', Unt('#Prc', 10.0)), ('Vrtc', Unt('#Prc', -20.0))]))])
def pattern_overlay():
    return Obj('patternFill', common('Nrml', 100) + [('Ptrn', pattern_ref()), ('Angl', Unt('#Ang', 0.0)),
               ('Scl ', Unt('#Prc', 100.0)), ('Lnkd', Bol(True))])
def stroke():
    return Obj('FrFX', common('Nrml', 100, (0, 0, 255)) + [('Styl', Enm('FStl', 'CtrF')), ('PntT', Enm('FrFl', 'SClr')),
               ('Sz  ', Unt('#Pxl', 3.0))])

def effects(multi, decoy=False):
    """The same ten effects either way; a decoy changes the drop shadow, to show which block won."""
    head = [('Scl ', Unt('#Prc', 100.0)), ('masterFXSwitch', Bol(True))]
    if multi:
        items = [('dropShadowMulti', Lst([shadow('DrSh', 5)])), ('innerShadowMulti', Lst([shadow('IrSh', 3)])),
                 ('OrGl', glow('OrGl', [])), ('solidFillMulti', Lst([overlay()])), ('gradientFillMulti', Lst([grad_overlay()])),
                 ('patternFill', pattern_overlay()), ('frameFXMulti', Lst([stroke()])),
                 ('IrGl', glow('IrGl', [('glwS', Enm('IGSr', 'SrcE'))])), ('ebbl', bevel()), ('ChFX', satin())]
    else:
        items = [('DrSh', shadow('DrSh', 99 if decoy else 5)), ('IrSh', shadow('IrSh', 3)), ('OrGl', glow('OrGl', [])),
                 ('IrGl', glow('IrGl', [('glwS', Enm('IGSr', 'SrcE'))])), ('ebbl', bevel()), ('ChFX', satin()),
                 ('SoFi', overlay()), ('GrFl', grad_overlay()), ('patternFill', pattern_overlay()), ('FrFX', stroke())]
    return u32(0) + u32(16) + desc('null', head + items)

def old_effects():
    # The old effect block: version, count, then one common-state record.
    return u16(0) + u16(1) + b'8BIMcmnS' + u32(7) + u32(0) + u8(1) + u16(0)

# --- patterns ---
def pattern_data(name, ident_text, w, h, colour=None):
    """A pattern of w x h pixels: one-pixel checks, or colour(x, y) -> (r, g, b)."""
    def chan(values):
        rows = b''.join(u8(len(r) - 1) + r for r in values)
        body = u32(8) + u32(0) + u32(0) + u32(h) + u32(w) + u16(8) + u8(1)
        counts = b''.join(u16(len(r) + 1) for r in values)
        return u32(1) + u32(len(body) + len(counts) + len(rows)) + body + counts + rows
    rows = lambda f: [bytes(f(x, y) for x in range(w)) for y in range(h)]
    if colour:
        red, green, blue = (rows(lambda x, y, c=c: colour(x, y)[c]) for c in range(3))
    else:
        red = rows(lambda x, y: 255 if (x + y) % 2 else 0)
        green = rows(lambda x, y: 128)
        blue = rows(lambda x, y: 0 if (x + y) % 2 else 255)
    array = u32(0) + u32(0) + u32(h) + u32(w) + u32(3) + chan(red) + chan(green) + chan(blue) + u32(0) + u32(0)
    p = u32(1) + u32(3) + u16(h) + u16(w) + ustr(name) + u8(len(ident_text)) + ident_text.encode() + u32(3) + u32(len(array)) + array
    return pad(u32(len(p)) + p, 4)

# --- the document ---
def block(key, data):
    data = pad(data, 2)
    return b'8BIM' + key.encode('latin-1') + u32(len(data)) + data

def layer(name, bounds, blocks, fill=None):
    top, left, bottom, right = bounds
    w, h = right - left, bottom - top
    chans = []
    for cid in (0, 1, 2, -1):
        value = (fill or (128, 128, 128, 255))[cid if cid >= 0 else 3]
        chans.append((cid, u16(0) + bytes([value]) * (w * h)))
    rec = i32(top) + i32(left) + i32(bottom) + i32(right) + u16(len(chans))
    rec += b''.join(i16(c) + u32(len(d)) for c, d in chans)
    pascal = pad(u8(len(name)) + name.encode('latin-1'), 4)
    luni = block('luni', u32(len(name)) + name.encode('utf-16-be'))
    extra = u32(0) + u32(0) + pascal + luni + b''.join(block(k, d) for k, d in blocks)
    rec += b'8BIMnorm' + u8(255) + u8(0) + u8(0x08) + u8(0) + u32(len(extra)) + extra
    return rec, b''.join(d for _, d in chans)

def document(layers, patterns=b'', size=(64, 32)):
    width, height = size
    recs, data = b'', b''
    for l in layers:
        r, d = layer(*l)
        recs += r
        data += d
    info = pad(i16(-len(layers)) + recs + data, 2)
    section = u32(len(info)) + info + u32(0)
    if patterns:
        section += block('Patt', patterns)
    res = b'8BIM' + u16(1005) + u16(0) + u32(16) + u32(DPI << 16) + u16(1) + u16(1) + u32(DPI << 16) + u16(1) + u16(1)
    res += b'8BIM' + u16(1037) + u16(0) + u32(4) + u32(90)
    head = b'8BPS' + u16(1) + b'\0' * 6 + u16(4) + u32(height) + u32(width) + u16(8) + u16(3) + u32(0) + u32(len(res)) + res
    composite = u16(0) + b'\x80' * (width * height * 3) + b'\xff' * (width * height)
    return head + u32(len(section)) + section + composite

def hostile(folder):
    """Damaged rich blocks, each in a layer that has pixels: the reader drops the block only."""
    os.makedirs(folder, exist_ok=True)
    fill = (10, 200, 30, 255)
    def one(key, data):
        return document([('victim', (0, 0, 4, 4), [(key, data)], fill)], size=(8, 8))
    deep = (b'Objc', desc('null', []))
    for _ in range(40):
        deep = (b'Objc', desc('null', [('deep', deep)]))
    bad_engine = lambda engine: text_layer_raw(engine)
    files = {
        'rich-descriptor-too-deep.psd': one('lfx2', u32(0) + u32(16) + desc('null', [('DrSh', deep)])),
        'rich-descriptor-count-past-bytes.psd': one('SoCo', u32(16) + ustr('') + ident('null') + u32(0x7FFFFFFF)),
        'rich-list-count-past-bytes.psd': one('lmfx', u32(0) + u32(16) + ustr('') + ident('null') + u32(1) +
                                              ident('dropShadowMulti') + b'VlLs' + u32(0x10000000)),
        'rich-descriptor-unknown-type.psd': one('GdFl', u32(16) + ustr('') + ident('null') + u32(1) + ident('Grad') + b'zzzz' + u32(0)),
        'rich-engine-data-unbalanced.psd': one('TySh', bad_engine(b'\n\n<<\n/EngineDict << /Editor << /Text (\xfe\xff\x00H)\n')),
        'rich-engine-data-too-deep.psd': one('TySh', bad_engine(b'<< /EngineDict ' + b'[' * 5000 + b']' * 5000 + b' >>')),
        'rich-pattern-oversized.psd': document([('victim', (0, 0, 4, 4), [], fill)],
                                               oversized_pattern(), size=(8, 8)),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)

def text_layer_raw(engine):
    d = desc('TxLr', [('Txt ', Txt('H\r')), ('Ornt', Enm('Ornt', 'Hrzn')), ('EngineData', Raw(engine))])
    warp = desc('warp', [('warpStyle', Enm('warpStyle', 'warpNone'))])
    return u16(1) + f64(1) + f64(0) + f64(0) + f64(1) + f64(0) + f64(0) + u16(50) + u32(16) + d + u16(1) + u32(16) + warp

def oversized_pattern():
    # A 4 x 4 pattern whose picture declares a million pixels a side.
    array = u32(0) + u32(0) + u32(1000000) + u32(1000000) + u32(3)
    p = u32(1) + u32(3) + u16(4) + u16(4) + ustr('Huge') + u8(4) + b'huge' + u32(3) + u32(len(array)) + array
    return pad(u32(len(p)) + p, 4)

def main(folder):
    os.makedirs(folder, exist_ok=True)
    fonts = ['DejaVuSans', 'DejaVuSerif-Bold']
    two = [(0, [('Hey', 0, 18, True, False)]), (2, [('yo', 1, 9, False, True)])]
    files = {
        'rich-text.psd': document([
            ('point', (2, 2, 10, 30), [('TySh', text_layer(two, fonts))]),
            ('box', (12, 2, 20, 30), [('TySh', text_layer(two, fonts, box=(0, 0, 120, 40)))]),
            ('vertical', (2, 40, 30, 48), [('TySh', text_layer(two, fonts, box=(0, 0, 30, 90), vertical=True))]),
        ]),
        'rich-adjustments.psd': document(
            [(key.strip() or key, (0, 0, 0, 0), [(key, data)]) for key, data in ADJUSTMENTS] +
            [('old effects', (4, 4, 12, 12), [('lrFX', old_effects()), ('lfx2', effects(False))], (200, 20, 20, 255))],
            pattern_data('Checks', PATTERN_ID, 4, 4)),
        'rich-effects.psd': document([
            ('single', (2, 2, 14, 14), [('lfx2', effects(False))], (30, 160, 60, 255)),
            ('multi', (2, 20, 14, 32), [('lfx2', effects(False, decoy=True)), ('lmfx', effects(True))], (30, 60, 160, 255)),
        ], pattern_data('Checks', PATTERN_ID, 4, 4)),
    }
    for name, data in files.items():
        assert len(data) < 64 * 1024, name
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


def write_fixtures(folder, files):
    """Writes each named fixture into folder; every one stays small enough to review."""
    for name, data in files.items():
        assert len(data) < 64 * 1024, name
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


def run(main):
    """Calls main with the folder named on the command line, or tests/data/psd."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'data', 'psd')
    main(sys.argv[1] if len(sys.argv) > 1 else root)

if __name__ == '__main__':
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'data')
    if sys.argv[1:2] == ['--hostile']:
        hostile(sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, 'hostile', 'psd'))
    else:
        main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'psd'))
