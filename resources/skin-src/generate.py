#!/usr/bin/env python3
"""Generates the shipped skins, the brush catalogue and the brush presets.

Everything here is our own: flat colours, simple shapes and small JSON presets.
Run from anywhere; it writes below resources/.
"""
import json
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RUNTIME = os.path.join(ROOT, "runtime")
SKIN = os.path.join(RUNTIME, "skin")
COMMON = os.path.join(SKIN, "common")

# ---------------------------------------------------------------- images

def png(path, width, height, pixel):
    """Writes an RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    write(path, png_data(width, height, pixel))


def png_data(width, height, pixel):
    """The bytes of an RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    rows = b"".join(b"\x00" + b"".join(struct.pack("4B", *pixel(x, y)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    return data


def gif(path, size, palette, index):
    """Writes a GIF with a 4-colour palette; each pixel is sent after a clear code,
    so every code stays 3 bits wide and no dictionary is needed."""
    codes = []
    for y in range(size):
        for x in range(size):
            codes += [4, index(x, y)]
    codes.append(5)
    bits, count, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += 3
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    blocks = b"".join(bytes([len(out[i:i + 255])]) + bytes(out[i:i + 255]) for i in range(0, len(out), 255))
    data = (b"GIF89a" + struct.pack("<HHBBB", size, size, 0x81, 0, 0) + b"".join(bytes(c) for c in palette)
            + b"\x2c" + struct.pack("<HHHHB", 0, 0, size, size, 0) + b"\x02" + blocks + b"\x00\x3b")
    write(path, data)


def lzw_blocks(pixels):
    """The image data of a 4-colour GIF frame: a clear code before each pixel keeps every
    code 3 bits wide, so no dictionary is needed."""
    codes = []
    for value in pixels:
        codes += [4, value]
    codes.append(5)
    bits, count, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += 3
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    return b"\x02" + b"".join(bytes([len(out[i:i + 255])]) + bytes(out[i:i + 255])
                               for i in range(0, len(out), 255)) + b"\x00"


def animated_gif(path, width, height, palette, frames, delay=12):
    """Writes a looping GIF; each frame is index(x, y) over a shared 4-colour palette,
    shown for delay hundredths of a second."""
    data = (b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0) + b"".join(bytes(c) for c in palette)
            + b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00")
    for index in frames:
        data += b"\x21\xf9\x04\x04" + struct.pack("<H", delay) + b"\x00\x00"
        data += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
        data += lzw_blocks(index(x, y) for y in range(height) for x in range(width))
    write(path, data + b"\x3b")


def svg(path, body, size=32):
    write(path, ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 32 32">%s</svg>\n'
                 % (size, size, body)).encode())


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def hue(seed):
    seed = (seed * 2654435761) & 0xFFFFFFFF
    return (64 + seed % 160, 64 + (seed >> 8) % 160, 64 + (seed >> 16) % 160)


def name_seed(name):
    return sum((i + 1) * ord(c) for i, c in enumerate(name))

# ---------------------------------------------------------------- brush catalogue

CATALOG_ERASER = ["basic", "cartoon", "sketch", "watercolour", "oil_painting", "markpen", "eraser", "texture",
                  "seal", "pixel", "propene_dry", "shape"]
CATALOG_BRUSH = ["recommend", "basic", "cartoon", "sketch", "watercolour", "oil_painting", "markpen", "texture",
                 "seal", "pixel", "propene_dry", "shape", "effect", "calligraphy"]
ICON_NORMAL = ["image_brush_recommend.png", "image_brush_basic.svg", "image_brush_cartoon.svg",
               "image_brush_sketch.svg", "image_brush_watercolour.svg", "image_brush_oil_painting.svg",
               "image_brush_mark_pen.svg", "image_brush_eraser.svg", "image_brush_texture.svg",
               "image_brush_seal.svg", "image_brush_pixel.svg", "image_brush_adjust.svg",
               "image_brush_propene_dry.svg", "image_brush_shape.svg", "image_brush_smear.svg"]
ICON_ACTION = [n.rsplit(".", 1)[0] + "_act.svg" for n in ICON_NORMAL]
COMPOSITE = ["normal", "dissolve", "erase", "darken", "multiply", "burn", "linear_burn", "darker color", "lighten",
             "screen", "dodge", "linear_dodge", "lighter color", "overlay", "hard_light", "soft_light",
             "linear light", "vivid_light", "pin_light", "hard mix", "diff", "exclusion", "subtract", "divide", "hue",
             "color", "saturation", "inc_luminosity"]

SEAL = ["Bokeh", "Floor", "Grass", "Grass_Patch", "Hearts", "Herbals", "Leaves", "Distant", "Shoujo_Bubbles",
        "Sparkles", "Stylised_Tree", "Vegetal", "Water"]
TEXTURE = ["Screentone_Moire", "Screentone_Pressure", "Screentone_Regular", "Texture_Big", "Texture_Crackles",
           "Texture_Hair", "Texture_Large_Splat", "Texture_Noise", "Texture_Ransom_Particles", "Texture_Reptile",
           "Texture_Spines", "Texture_Snow_Pile", "Texture_Splat", "Texture_Spray", "Texture_Starfield",
           "Texture_Wood_Fiber"]

ITEMS = {
    "recommend": ["1.10.7.Texture_Large_Splat.kpp", "1.4.3.Pencil-2B.kpp", "1.4.5.Pencil-6B.kpp",
                  "1.4.9.Chalk_Grainy.kpp", "1.4.11.Charcoal_Pencil_Large.kpp", "experimentbrush.kpp",
                  "1.7.4.Bristles-4_Glaze.kpp", "1.2.1.Airbrush_Soft.kpp", "1.6.2.Wet_Wide.kpp",
                  "1.6.8.Wet_Soft.kpp", "Shufa_langhao_xi.kpp"],
    "basic": ["1.2.2.Basic_1.kpp", "1.2.3.Basic_2_Opacity.kpp", "1.2.4.Basic-3_Flow.kpp",
              "1.2.5.Basic-4_Flow_Opacity.kpp", "1.2.6.Basic-5_Size_Default.kpp", "1.2.7.Basic-5_Size_Opacity.kpp",
              "1.2.8.Basic-6_Details.kpp", "1.2.1.Airbrush_Soft.kpp"],
    "cartoon": ["1.3.1.Ink-1_Precision.kpp", "1.3.2.Ink-2_Fineliner.kpp", "1.3.3.Ink-3_Gpen.kpp",
                "1.3.4.Ink-4_Pen_Rough.kpp", "1.3.5.Ink-7_Brush_Rough.kpp", "1.3.6.Ink-8_Sumi-e.kpp"],
    "eraser": ["1.1.1.Eraser_Circle.kpp", "1.1.2.Eraser_Small.kpp", "1.1.3.Eraser_Soft.kpp"],
    "markpen": ["1.8.1.Marker_Chisel_Smooth.kpp", "1.8.2.Marker_Details.kpp", "1.8.3.Marker_Dry.kpp"],
    "oil_painting": ["1.6.1.Wet_Bristles.kpp", "1.6.2.Wet_Wide.kpp", "1.6.3.Wet_Circle.kpp", "1.6.4.Wet_Knife.kpp",
                     "1.6.5.Wet_Paint_Details.kpp", "1.6.6.Wet_Paint.kpp", "1.6.7.Wet_Smear.kpp",
                     "1.6.8.Wet_Soft.kpp"],
    "pixel": ["1.12.1.Pixel_Art_Dithering.kpp", "1.12.2.Pixel_Art_Fill.kpp", "1.12.3.Pixel_Art.kpp"],
    "propene_dry": ["1.7.1.Bristles-1_Details.kpp", "1.7.2.Bristles-2_Flat_Rough.kpp",
                    "1.7.3.Bristles-3_Large_Smooth.kpp", "1.7.4.Bristles-4_Glaze.kpp", "1.7.5.Bristles-5_Flat.kpp",
                    "1.7.6.Charcoal_Rock_Soft.kpp", "1.7.7.Dry_Roller.kpp"],
    "seal": ["1.11.%d.Stamp_%s.kpp" % (i + 1, n) for i, n in enumerate(SEAL)]
            + ["Stamp_Bubbles_vd.kpp", "Stamp_Butterflies_vd.kpp", "Stamp_Feathers_vd.kpp", "Stamp_Flowers_vd.kpp"],
    "shape": ["1.14.1.Shapes_Fill.kpp", "1.14.2.Shapes_Mecha.kpp", "1.14.3.Shapes_Rounded.kpp",
              "1.14.4.Shapes_Spikes.kpp", "1.14.5.Shapes_Square.kpp"],
    "sketch": ["1.4.2.Pencil-HB.kpp", "1.4.3.Pencil-2B.kpp", "1.4.4.Pencil-4B.kpp", "1.4.5.Pencil-6B.kpp",
               "1.4.6.Pencil_side.kpp", "1.4.7.Pencil-8B.kpp", "1.4.8.Chalk_Details.kpp", "1.4.9.Chalk_Grainy.kpp",
               "1.4.10.Chalk_Soft.kpp", "1.4.11.Charcoal_Pencil_Large.kpp", "1.4.12.Charcoal_Pencil_Mid.kpp",
               "1.4.13.Charcoal_Pencil_Thin.kpp"],
    "texture": ["1.10.%d.%s.kpp" % (i + 1, n) for i, n in enumerate(TEXTURE)] + ["texture_big_cloud.kpp"],
    "watercolour": ["1.5.1.Watercolor_Fringe.kpp", "1.5.2.Watercolor_Texture.kpp", "1.5.3.Waterpaint_Hard_Edges.kpp",
                    "1.5.4.Waterpaint_Soft_Edges.kpp"],
    "effect": ["curvebrush.kpp", "deformbrush.kpp", "gridbrush.kpp", "hairybrush.kpp", "particlebrush.kpp",
               "sketchbrush.kpp", "spraybrush.kpp"],
    "calligraphy": ["Shufa_langhao_cu.kpp", "Shufa_langhao_xi.kpp", "Shufa_yanghao_cu.kpp", "Shufa_yanghao_xi.kpp"],
}


def preset_name(kpp):
    base = kpp.replace(".kpp", "")
    dot = base.rfind(".")
    return base[dot + 1:] if dot > 0 else base


def preview_names():
    pictures = {}
    for family, kpps in ITEMS.items():
        if family in ("recommend", "effect"):
            continue
        names = []
        for i, kpp in enumerate(kpps):
            word = preset_name(kpp).lower().replace("-", "_")
            names.append("%s_%d_%s.png" % (family, i + 1, word))
        pictures[family] = names
    pictures["texture"][6] = "texture_7_splash.png"
    pictures["texture"][16] = "seal_18_cloud.png"
    pictures["effect"] = [kpp.replace(".kpp", ".png") for kpp in ITEMS["effect"]]
    borrowed = []
    for kpp in ITEMS["recommend"]:
        source = next((f for f in CATALOG_BRUSH if f != "recommend" and kpp in ITEMS.get(f, [])), None)
        borrowed.append(pictures[source][ITEMS[source].index(kpp)] if source else kpp.replace(".kpp", ".png"))
    pictures["recommend"] = borrowed
    return pictures


def write_catalogue():
    pictures = preview_names()
    items = {family: {"icon": pictures[family], "kpp": kpps} for family, kpps in ITEMS.items()}
    catalogue = {"catalog_eraser": CATALOG_ERASER, "catalog_brush": CATALOG_BRUSH, "icon_normal": ICON_NORMAL,
                 "icon_action": ICON_ACTION, "items": items, "composite_list": COMPOSITE}
    write(os.path.join(ROOT, "data", "painter_brush.json"),
          (json.dumps(catalogue, indent=2, ensure_ascii=False) + "\n").encode())

    for family, names in pictures.items():
        for name in names:
            r, g, b = hue(name_seed(name))
            png(os.path.join(COMMON, "brush", "catalog", family, name), 48, 24,
                lambda x, y, r=r, g=g, b=b: (r, g, b, 255 if abs(y - 12 - (x - 24) // 4) < 5 else 0))
    for index, (normal, active) in enumerate(zip(ICON_NORMAL, ICON_ACTION)):
        body = '<circle cx="16" cy="16" r="%d" fill="none" stroke="%s" stroke-width="3"/>'
        if normal.endswith(".png"):
            png(os.path.join(COMMON, "brush", "icon_normal", normal), 32, 32,
                lambda x, y: (200, 200, 200, 255 if 8 <= ((x - 16) ** 2 + (y - 16) ** 2) ** 0.5 <= 11 else 0))
        else:
            svg(os.path.join(COMMON, "brush", "icon_normal", normal), body % (6 + index % 6, "#C8C8C8"))
        svg(os.path.join(COMMON, "brush", "icon_action", active), body % (6 + index % 6, "#0297D7"))

    write_presets()


# ---------------------------------------------------------------- brush presets

# What gives each family its character, over the seeded size, hardness, spacing and flow.
FAMILY_CHARACTER = {
    "basic": {"hardness": 1.0},
    "sketch": {"grain": "paper.png", "hardness": 0.9},
    "cartoon": {"pressure_size": True, "pressure_flow": False, "hardness": 1.0},
    "markpen": {"tip": "ellipse", "ratio": 0.125, "angle": 45, "hardness": 1.0},
    "seal": {"tip": "star.png", "spacing": 1.5, "hardness": 1.0},
    "texture": {"tip": "splat.png", "spacing": 0.8},
    "pixel": {"tip": "square", "aliased": True, "hardness": 1.0, "spacing": 0.25},
    "propene_dry": {"paintop": "hairy"},
    "oil_painting": {"paintop": "smudge", "smudge": 0.6},
    "watercolour": {"grain": "canvas.png", "flow": 0.3, "hardness": 0.3},
    "calligraphy": {"tip": "ellipse", "ratio": 0.4, "angle": 30},
    "eraser": {"hardness": 0.8},
}
EFFECT_PAINTOP = {"curvebrush.kpp": "curve", "deformbrush.kpp": "deform", "gridbrush.kpp": "grid",
                  "hairybrush.kpp": "hairy", "particlebrush.kpp": "particle", "sketchbrush.kpp": "sketch",
                  "spraybrush.kpp": "spray"}
# The presets the painter-run adjust pens load.
ADJUST_PRESETS = {
    os.path.join("presets", "1.20.1.finger_pressure_blender_blur.kpp"):
        {"radius": 60, "hardness": 0.5, "spacing": 0.1, "flow": 1.0, "paintop": "smudge", "smudge": 0.8},
    os.path.join("presets", "1.13.2.Adjust_Dodge.kpp"): {"radius": 60, "hardness": 0.3, "spacing": 0.1, "flow": 0.2},
    os.path.join("defaultpresets", "filter.kpp"): {"radius": 60, "hardness": 0.5, "spacing": 0.1, "flow": 0.5,
                                                   "paintop": "filter"},
}


def write_presets():
    share = os.path.join(RUNTIME, "share")
    for family, kpps in ITEMS.items():
        folder = "defaultpresets" if family == "effect" else "presets"
        for kpp in kpps:
            seed = name_seed(kpp)
            preset = {"radius": 5 + seed % 60, "hardness": round(0.3 + (seed % 70) / 100, 2),
                      "spacing": round(0.05 + (seed % 20) / 100, 2), "flow": round(0.5 + (seed % 50) / 100, 2)}
            preset.update(FAMILY_CHARACTER.get(family, {}))
            if "Soft" in kpp:
                preset["hardness"] = 0.3
            if family == "effect":
                preset["paintop"] = EFFECT_PAINTOP[kpp]
            write(os.path.join(share, folder, kpp), (json.dumps(preset, sort_keys=True) + "\n").encode())
    for path, preset in ADJUST_PRESETS.items():
        write(os.path.join(share, path), (json.dumps(preset, sort_keys=True) + "\n").encode())
    # Tips and grains: grey pictures, dark where paint goes.
    size = 64
    c = (size - 1) / 2

    def star(x, y):
        import math
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy) / c
        reach = 0.55 + 0.45 * abs(math.cos(2.5 * math.atan2(dy, dx)))
        v = 0 if r <= reach else 255
        return (v, v, v, 255)

    def splat(x, y):
        seed = name_seed("splat%d.%d" % (x // 4, y // 4))
        r = ((x - c) ** 2 + (y - c) ** 2) ** 0.5 / c
        v = 255 if r > 1 else (40 + seed % 120 if r < 0.8 else 200)
        return (v, v, v, 255)

    png(os.path.join(share, "tips", "star.png"), size, size, star)
    png(os.path.join(share, "tips", "splat.png"), size, size, splat)

    def paper(x, y):
        v = 20 + name_seed("paper%d.%d" % (x, y)) % 140
        return (v, v, v, 255)

    def canvas(x, y):
        v = 30 if (x // 2 + y // 2) % 2 == 0 else 120
        return (v, v, v, 255)

    png(os.path.join(share, "grains", "paper.png"), 32, 32, paper)
    png(os.path.join(share, "grains", "canvas.png"), 16, 16, canvas)

# ---------------------------------------------------------------- colours


def role_colour(name, theme):
    n = name.lower()
    dark = theme == "dark"
    if "shadow" in n or "mask" in n:
        return "#80000000" if dark else "#40000000"
    if "disable" in n or "unchecked" in n:
        return "#797979" if dark else "#B0B0B0"
    if any(k in n for k in ("selected", "checked", "highlight", "primary", "primaty", "active", "ok", "blue")):
        return "#0297D7"
    if any(k in n for k in ("text", "font", "title", "label", "nickname", "ft")):
        return "#FFFFFF" if dark else "#222222"
    if any(k in n for k in ("border", "bd", "divider", "line")):
        return "#797979" if dark else "#C5C5C5"
    if "light" in n:
        return "#7F7F7F" if dark else "#F3F3F3"
    return "#3C3C3C" if dark else "#EBEBEB"


def write_colours():
    spec = os.path.join(os.path.dirname(os.path.abspath(__file__)), "colour_roles.json")
    with open(spec) as f:
        roles = json.load(f)
    for theme in ("dark", "light"):
        colours = {}
        for name, default in roles["defaults"]:
            colours[name] = default if theme == "dark" else role_colour(name, theme)
        for name, value in roles["fixed"]:
            colours[name] = value
        for name in roles["extra"]:
            colours[name] = role_colour(name, theme)
        write(os.path.join(SKIN, theme, "color.json"), (json.dumps(colours, indent=2) + "\n").encode())

# ---------------------------------------------------------------- common images and cursors

CURSORS = ["image_choice", "image_cursor_rotate", "cut_oblique", "cut_oblique_back", "cut_vertical", "cut_horizontal",
           "image_magicstick", "image_shape_move", "add_cursor", "precinct_bucket", "image_zoomin", "image_zoomout",
           "bezier_pen_create", "bezier_pen_normal", "bezier_pen_drag_1", "bezier_pen_drag_2", "bezier_pen_drag_line",
           "bezier_pen_add", "bezier_pen_delete", "bezier_pen_arrow", "bezier_pen_close", "image_clone_selection",
           "cursor_selection_move", "input_horizontal", "input_vertical", "type_in_horizontal", "type_in_vertical",
           "image_clone_location", "rotate-2x", "cursor_slidding", "export_gif_straw"]


def write_common():
    for i in range(1, 6):
        r, g, b = hue(i * 7)
        png(os.path.join(COMMON, "bg0%d.png" % i), 64, 64,
            lambda x, y, r=r, g=g, b=b: (r * (64 - y) // 64, g * (64 - y) // 64, b, 255))
    png(os.path.join(COMMON, "bg-transparent.png"), 16, 16,
        lambda x, y: (204, 204, 204, 255) if (x // 8 + y // 8) % 2 else (255, 255, 255, 255))
    png(os.path.join(COMMON, "active_success.png"), 32, 32,
        lambda x, y: (40, 180, 90, 255 if ((x - 16) ** 2 + (y - 16) ** 2) <= 196 else 0))
    png(os.path.join(COMMON, "fill_gradient.png"), 64, 8, lambda x, y: (x * 4, x * 4, x * 4, 255))
    # What the projection shows before the first AI painting: a soft frame around an easel mark.
    png(os.path.join(COMMON, "image_ai_painting_default.png"), 320, 180,
        lambda x, y: (2, 151, 215, 255) if (150 <= x < 170 and 40 <= y < 140) or (110 <= x < 210 and 60 <= y < 70)
        else (40 + y // 6, 40 + y // 6, 48 + y // 6, 255))
    svg(os.path.join(COMMON, "levels_block_white.svg"), '<path d="M16 4 L28 28 L4 28 Z" fill="#FFFFFF" stroke="#000"/>')
    svg(os.path.join(COMMON, "levels_block_black.svg"), '<path d="M16 4 L28 28 L4 28 Z" fill="#000000" stroke="#FFF"/>')
    gif(os.path.join(COMMON, "image_loading_mark.gif"), 16, [(0, 0, 0), (2, 151, 215), (200, 200, 200), (255, 255, 255)],
        lambda x, y: 1 if 25 <= (x - 8) ** 2 + (y - 8) ** 2 <= 49 else 0)
    for i, name in enumerate(CURSORS):
        body = ('<path d="M4 4 L4 26 L10 20 L15 29 L19 27 L14 18 L22 18 Z" fill="#FFFFFF" stroke="#000" stroke-width="1.5"/>'
                if i % 2 == 0 else
                '<circle cx="16" cy="16" r="9" fill="none" stroke="#000" stroke-width="3"/>'
                '<circle cx="16" cy="16" r="9" fill="none" stroke="#FFF" stroke-width="1.5"/>')
        svg(os.path.join(COMMON, "cursor", name + ".svg"), body)


# ---------------------------------------------------------------- adjust-pen buttons

ADJUST_PEN_ICONS = ["graffiti_shiatsu", "graffiti_brighten", "graffiti_darken", "blur_2x", "sharpen_2x",
                    "graffiti_eraser", "graffiti_restore", "graffiti_clean", "graffiti_clone", "graffiti_select"]


def write_adjust_pen_icons():
    for theme in ("dark", "light"):
        ink = "#FFFFFF" if theme == "dark" else "#222222"
        for i, name in enumerate(ADJUST_PEN_ICONS):
            # A pen nib over a mark of its own, one per pen; the active form is in the accent colour.
            mark = ['<circle cx="22" cy="22" r="5" fill="%s"/>', '<circle cx="22" cy="22" r="5" fill="none" stroke="%s" stroke-width="2"/>',
                    '<rect x="17" y="17" width="10" height="10" fill="%s"/>', '<path d="M17 27 L27 17" stroke="%s" stroke-width="3"/>'][i % 4]
            for prefix, colour in (("", ink), ("active_", "#0297D7")):
                body = ('<path d="M5 27 L8 19 L21 6 L26 11 L13 24 Z" fill="none" stroke="%s" stroke-width="2"/>' % colour
                        + mark % colour)
                if prefix and not name.startswith("graffiti_"):
                    continue
                svg(os.path.join(SKIN, theme, "right_icon", prefix + name + ".svg"), body)


# ---------------------------------------------------------------- page navigation bar

PAGE_BAR_ICONS = {
    "multipage_new": '<path d="M16 7 L16 25 M7 16 L25 16" stroke="%s" stroke-width="3"/>',
    "multipage_firstpage": '<path d="M9 7 L9 25 M24 7 L13 16 L24 25 Z" stroke="%s" stroke-width="2" fill="%s"/>',
    "multipage_prepage": '<path d="M22 7 L10 16 L22 25 Z" fill="%s" stroke="%s"/>',
    "multipage_nextpage": '<path d="M10 7 L22 16 L10 25 Z" fill="%s" stroke="%s"/>',
    "multipage_lastpage": '<path d="M23 7 L23 25 M8 7 L19 16 L8 25 Z" stroke="%s" stroke-width="2" fill="%s"/>',
    "multipage_play": '<path d="M11 7 L25 16 L11 25 Z" fill="%s" stroke="%s"/>',
    "multipage_set": '<circle cx="16" cy="16" r="8" fill="none" stroke="%s" stroke-width="4" stroke-dasharray="4 2"/>'
                     '<circle cx="16" cy="16" r="3" fill="%s"/>',
    "multipage_menu": '<path d="M7 9 L25 9 M7 16 L25 16 M7 23 L25 23" stroke="%s" stroke-width="3" fill="%s"/>',
    "image_hatch_select": '<path d="M9 6 L9 24 L14 19 L18 27 L21 25 L17 18 L23 18 Z" fill="%s" stroke="%s"/>',
    "image_hatch_resize": '<path d="M7 7 L13 7 M7 7 L7 13 M25 25 L19 25 M25 25 L25 19 M7 7 L25 25" stroke="%s" '
                          'stroke-width="2" fill="%s"/>',
}


def write_page_bar_icons():
    for theme in ("dark", "light"):
        ink = "#FFFFFF" if theme == "dark" else "#222222"
        for name, body in PAGE_BAR_ICONS.items():
            svg(os.path.join(SKIN, theme, "obj", name + ".svg"), body.replace("%s", ink))


# ---------------------------------------------------------------- shapes and tool variants

# Outlines of the shape tool's sixteen types on a unit square: ("poly", points, closed) or
# ("ellipse",) with start and span in degrees for the open and cut kinds.
SHAPE_TYPES = [
    ("rectangle", [(0, 0.15), (1, 0.15), (1, 0.85), (0, 0.85)], True),
    ("parallelogram", [(0.25, 0.2), (1, 0.2), (0.75, 0.8), (0, 0.8)], True),
    ("trapezoid", [(0.25, 0.2), (0.75, 0.2), (1, 0.8), (0, 0.8)], True),
    ("oval", "ellipse", True),
    ("pie", [(0.5, 0.5), (1, 0.5), (0.85, 0.85), (0.5, 1), (0.15, 0.85), (0, 0.5), (0.15, 0.15), (0.5, 0)], True),
    ("bow", [(0.85, 0.15), (1, 0.5), (0.85, 0.85), (0.5, 1), (0.15, 0.85), (0, 0.5), (0.15, 0.15)], True),
    ("arc", [(0, 0.5), (0.15, 0.15), (0.5, 0), (0.85, 0.15), (1, 0.5)], False),
    ("pencil", [(0, 0.8), (0.2, 0.3), (0.45, 0.7), (0.7, 0.2), (1, 0.6)], False),
    ("line", [(0, 1), (1, 0)], False),
    ("angle", [(1, 0), (0, 1), (1, 1)], False),
    ("triangle", [(0.5, 0), (1, 1), (0, 1)], True),
    ("pentagon", [(0.5, 0), (1, 0.38), (0.81, 1), (0.19, 1), (0, 0.38)], True),
    ("hexagon", [(0.25, 0.07), (0.75, 0.07), (1, 0.5), (0.75, 0.93), (0.25, 0.93), (0, 0.5)], True),
    ("star", [(0.5, 0), (0.62, 0.35), (1, 0.38), (0.7, 0.6), (0.81, 1), (0.5, 0.78), (0.19, 1), (0.3, 0.6),
              (0, 0.38), (0.38, 0.35)], True),
    ("arrow", [(0, 0.35), (0.6, 0.35), (0.6, 0.1), (1, 0.5), (0.6, 0.9), (0.6, 0.65), (0, 0.65)], True),
    ("arrow_ex", [(0, 0.5), (0.3, 0.1), (0.3, 0.35), (0.7, 0.35), (0.7, 0.1), (1, 0.5), (0.7, 0.9), (0.7, 0.65),
                  (0.3, 0.65), (0.3, 0.9)], True),
]


def _inside(points, x, y):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def _near_segment(x, y, a, b, width):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0 if length == 0 else max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / length))
    px, py = ax + t * dx - x, ay + t * dy - y
    return px * px + py * py <= width * width


def shape_pixel(outline, closed, ink, size):
    pad = 8.0
    span = size - 2 * pad

    def pixel(x, y):
        u, v = (x + 0.5 - pad) / span, (y + 0.5 - pad) / span
        stroke = 1.5 / span
        if outline == "ellipse":
            d = ((u - 0.5) / 0.5) ** 2 + ((v - 0.5) / 0.35) ** 2
            on = abs(d - 1) <= 0.12
        else:
            points = outline
            segments = list(zip(points, points[1:] + (points[:1] if closed else [])))
            on = any(_near_segment(u, v, a, b, stroke) for a, b in segments)
        return ink + (255,) if on else (0, 0, 0, 0)
    return pixel


def write_shape_icons():
    for theme in ("dark", "light"):
        ink = (255, 255, 255) if theme == "dark" else (34, 34, 34)
        for name, outline, closed in SHAPE_TYPES:
            for suffix, colour in (("", ink), ("_selected", (2, 151, 215))):
                png(os.path.join(SKIN, theme, "shape", "ic_shape_%s%s.png" % (name, suffix)), 48, 48,
                    shape_pixel(outline, closed, colour, 48))
        hexink = "#FFFFFF" if theme == "dark" else "#222222"
        for style, dash in enumerate(["", "6 3", "2 3", "6 3 2 3", "6 3 2 3 2 3"]):
            dashes = ' stroke-dasharray="%s"' % dash if dash else ""
            svg(os.path.join(SKIN, theme, "shape", "ic_stroke_style_%d.svg" % style),
                '<path d="M2 16 L30 16" stroke="%s" stroke-width="3"%s/>' % (hexink, dashes))
        marks = {
            "shape_rectangle": '<rect x="5" y="8" width="22" height="16"/>',
            "shape_square": '<rect x="7" y="7" width="18" height="18"/>',
            "shape_circle": '<circle cx="16" cy="16" r="10"/>',
            "shape_oval": '<ellipse cx="16" cy="16" rx="12" ry="8"/>',
            "shape_diamond": '<path d="M16 4 L28 16 L16 28 L4 16 Z"/>',
            "shape_star": '<path d="M16 4 L19 13 L28 13 L21 19 L24 28 L16 22 L8 28 L11 19 L4 13 L13 13 Z"/>',
            "shape_love": '<path d="M16 27 L5 15 A6 6 0 0 1 16 9 A6 6 0 0 1 27 15 Z"/>',
            "shape_moon": '<path d="M20 5 A11 11 0 1 0 20 27 A8 8 0 1 1 20 5 Z"/>',
            "shape_face": '<circle cx="16" cy="16" r="11"/><circle cx="12" cy="13" r="1.5"/><circle cx="20" cy="13" r="1.5"/>'
                          '<path d="M11 19 Q16 24 21 19"/>',
            "shape_magic_wand": '<path d="M6 26 L20 12"/><path d="M22 4 L23 8 L27 9 L23 10 L22 14 L21 10 L17 9 L21 8 Z"/>',
            "shape_color_range": '<circle cx="12" cy="13" r="7"/><circle cx="20" cy="13" r="7"/><circle cx="16" cy="20" r="7"/>',
            "shape_lasso": '<ellipse cx="17" cy="12" rx="11" ry="7"/><path d="M10 17 Q8 24 12 27"/>',
            "shape_polygon": '<path d="M6 10 L16 4 L27 12 L22 27 L9 24 Z"/>',
            "shape_magneticlasso": '<path d="M6 10 L16 4 L27 12 L22 27 L9 24 Z" stroke-dasharray="3 2"/>',
        }
        deform = {
            "freedom_variant": '<path d="M5 8 L27 5 L24 27 L8 24 Z"/>',
            "image_beveling_free": '<path d="M8 5 L27 8 L24 27 L5 24 Z"/>',
            "image_beveling_portrait": '<rect x="10" y="4" width="12" height="24"/><path d="M16 1 L16 4 M16 28 L16 31"/>',
            "image_beveling_crosswise": '<rect x="4" y="10" width="24" height="12"/><path d="M1 16 L4 16 M28 16 L31 16"/>',
            "image_liquefy": '<path d="M4 10 Q10 4 16 10 T28 10 M4 20 Q10 14 16 20 T28 20"/>',
        }
        for folder, icons in (("right_icon", marks), ("left_icon", deform)):
            for name, body in icons.items():
                svg(os.path.join(SKIN, theme, folder, name + ".svg"),
                    '<g fill="none" stroke="%s" stroke-width="2">%s</g>' % (hexink, body))


# ---------------------------------------------------------------- art-pen patterns and stamps

def pattern_shapes():
    """The five art-pen patterns as inside(x, y) tests on a 48 x 48 grid, centre (24, 24)."""
    import math

    def butterfly(x, y):
        dx, dy = abs(x - 24), y - 24
        return dx < 3 or ((dx - 11) ** 2) / 100.0 + (dy ** 2) / 250.0 <= 1

    def leaf(x, y):
        dx, dy = x - 24, y - 22
        r = math.hypot(dx, dy)
        return r < 18 * (0.6 + 0.4 * abs(math.cos(2.5 * math.atan2(dy, dx)))) or (abs(dx) < 2 and 22 <= y < 46)

    def music(x, y):
        return (((x - 16) ** 2) / 49.0 + ((y - 36) ** 2) / 25.0 <= 1) or (21 <= x < 24 and 8 <= y < 36) \
            or (21 <= x < 38 and 8 <= y < 13)

    def sun(x, y):
        r = math.hypot(x - 24, y - 24)
        return r < 11 or (r < 22 and int(math.degrees(math.atan2(y - 24, x - 24)) + 360) % 45 < 12)

    def sunflower(x, y):
        dx, dy = x - 24, y - 24
        r = math.hypot(dx, dy)
        return r < 20 * (0.75 + 0.25 * abs(math.cos(6 * math.atan2(dy, dx))))

    return [("butterfly", butterfly, (230, 90, 160)), ("mapleleaf", leaf, (210, 70, 30)),
            ("music", music, (40, 40, 60)), ("sun", sun, (250, 190, 20)), ("sunflower", sunflower, (240, 200, 40))]


def write_pen_patterns():
    for theme in ("dark", "light"):
        for name, inside, (r, g, b) in pattern_shapes():
            png(os.path.join(SKIN, theme, "pen", name + ".png"), 48, 48,
                lambda x, y, f=inside, r=r, g=g, b=b: (r, g, b, 255) if f(x, y) else (0, 0, 0, 0))


def stamp_file(images):
    """Our stamp-file layout: a 44-byte header (image count at 24, kind 2 at 28, little-endian),
    the PNG streams, then an index of (offset, length) pairs."""
    body = bytearray(44)
    struct.pack_into("<ii", body, 24, len(images), 2)
    index = []
    for data in images:
        index.append((len(body), len(data)))
        body += data
    for offset, length in index:
        body += struct.pack("<ii", offset, length)
    return bytes(body)


def write_stamps():
    shapes = pattern_shapes()
    dots = [png_data(32, 32, lambda x, y, c=c: c + (255,) if (x - 16) ** 2 + (y - 16) ** 2 <= 196 else (0, 0, 0, 0))
            for c in ((220, 60, 60), (60, 160, 220), (90, 190, 90))]
    write(os.path.join(RUNTIME, "share", "stamps", "dots.bie"), stamp_file(dots))
    flowers = [png_data(48, 48, lambda x, y, f=f, c=c: c + (255,) if f(x, y) else (0, 0, 0, 0))
               for name, f, c in shapes if name in ("sun", "sunflower")]
    write(os.path.join(RUNTIME, "share", "stamps", "flowers.bie"), stamp_file(flowers))


# ---------------------------------------------------------------- share poster and guide

def write_poster_pictures():
    blue = (92, 184, 255)
    png(os.path.join(COMMON, "image_ai_BlueCircle.png"), 255, 255,
        lambda x, y: blue + (90,) if (x - 127) ** 2 + (y - 127) ** 2 <= 127 ** 2 else (0, 0, 0, 0))
    # A soft veil over the sketch, darker towards its foot.
    png(os.path.join(COMMON, "image_ai_from.png"), 64, 64, lambda x, y: (0, 0, 0, y * 2))
    # The label beside the sketch: an arrow from the sketch to the picture.
    png(os.path.join(COMMON, "image_ai_frompaint.png"), 180, 120,
        lambda x, y: (114, 171, 255, 255) if (54 <= y < 66 and x < 150) or (abs(y - 60) < 180 - x and x >= 150)
        else (0, 0, 0, 0))
    png(os.path.join(COMMON, "powered_ombra_AI.png"), 330, 48,
        lambda x, y: (60, 60, 70, 255) if 20 <= y < 28 and (x // 12) % 2 == 0 else (0, 0, 0, 0))
    png(os.path.join(COMMON, "image_ai_PrivateBeta.png"), 300, 110,
        lambda x, y: (255, 67, 252, 255) if 8 <= x < 292 and 8 <= y < 102 and not (14 <= x < 286 and 14 <= y < 96)
        else (255, 240, 253, 255) if 8 <= x < 292 and 8 <= y < 102 else (0, 0, 0, 0))
    for theme in ("dark", "light"):
        svg(os.path.join(SKIN, theme, "menu_icon", "image_logout.svg"),
            '<circle cx="16" cy="16" r="16" fill="#B8C4D6"/><circle cx="16" cy="12" r="6" fill="#FFFFFF"/>'
            '<path d="M5 28 C8 19 24 19 27 28 Z" fill="#FFFFFF"/>', 160)


def write_guidance():
    """The demonstrations of the operation guide: short looping animations."""
    folder = os.path.join(RUNTIME, "guidance")
    palette = [(48, 52, 60), (2, 151, 215), (240, 240, 240), (255, 67, 252)]
    w, h, count = 160, 90, 6

    def frame(x, y):
        return x in (6, w - 7) and 6 <= y < h - 6 or y in (6, h - 7) and 6 <= x < w - 6

    def stroke(t):
        # A brush line drawn further with each frame.
        return lambda x, y: 1 if x < 20 + t * 24 and abs(y - h // 2 - (15 * ((x % 40) - 20)) // 20) < 4 else \
            (2 if frame(x, y) else 0)

    def sticker(t):
        # A sticker that drops onto the page.
        top = 8 + t * 9
        return lambda x, y: 3 if 62 <= x < 98 and top <= y < top + 26 else (2 if frame(x, y) else 0)

    def welcome(t):
        r = 8 + 5 * t
        return lambda x, y: 1 if abs((x - w // 2) ** 2 + (y - h // 2) ** 2 - r * r) < 2 * r else 0

    animated_gif(os.path.join(folder, "operating_guide_start.gif"), w, h, palette, [welcome(t) for t in range(count)])
    animated_gif(os.path.join(folder, "operating_guide_brush.gif"), w, h, palette, [stroke(t) for t in range(count)])
    animated_gif(os.path.join(folder, "operating_guide_material.gif"), w, h, palette,
                 [sticker(t) for t in range(count)])


if __name__ == "__main__":
    write_pen_patterns()
    write_stamps()
    write_catalogue()
    write_colours()
    write_common()
    write_adjust_pen_icons()
    write_page_bar_icons()
    write_shape_icons()
    write_poster_pictures()
    write_guidance()
