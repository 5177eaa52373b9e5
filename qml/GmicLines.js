.pragma library

// The G'MIC dialogs: their controls and the command line each writes ("command" and its
// "args"). Slider values are whole numbers; "scale" divides one before it goes into the
// line. The engine accepts only these commands, inside the same ranges.

function choice(id, text) { return { "id": id, "text": text } }

var boundaries = [choice("IDS_GMIC_TRANSPARENT", "Transparent"), choice("IDS_GMIC_NEAREST", "Nearest"),
                  choice("IDS_GMIC_PERIODIC", "Periodic"), choice("IDS_GMIC_MIRROR", "Mirror")]

var specs = {
    "addNoise": {
        "titleId": "IDS_MODEL_EFFECT_ADD_NOISE", "title": "Add noise",
        "controls": [
            { "key": "amount", "id": "IDS_GMIC_AMOUNT", "text": "Amount", "from": 0, "to": 200, "value": 10 },
            { "key": "type", "id": "IDS_GMIC_NOISE_TYPE", "text": "Noise type", "value": 0, "choices": [
                choice("IDS_GMIC_GAUSSIAN", "Gaussian"), choice("IDS_GMIC_UNIFORM", "Uniform"),
                choice("IDS_GMIC_SALT_PEPPER", "Salt and pepper"), choice("IDS_GMIC_POISSON", "Poisson")] }
        ],
        "command": "noise", "args": ["amount", "type"]
    },
    "reduceNoise": {
        "titleId": "IDS_MODEL_EFFECT_REDUCE_NOISE", "title": "Reduce noise",
        "controls": [
            { "key": "spatial", "id": "IDS_GMIC_STRENGTH", "text": "Strength", "from": 1, "to": 50, "value": 10 },
            { "key": "range", "id": "IDS_GMIC_DETAIL_KEPT", "text": "Edge tolerance", "from": 1, "to": 100, "value": 20 }
        ],
        "command": "bilateral", "args": ["spatial", "range"]
    },
    "brushSmudge": {
        "titleId": "IDS_MODEL_EFFECT_BRUSH_SMUDGE", "title": "Brush smudge",
        "controls": [
            { "key": "amplitude", "id": "IDS_GMIC_AMOUNT", "text": "Amount", "from": 0, "to": 200, "value": 60 },
            { "key": "sharpness", "id": "IDS_GMIC_SHARPNESS", "text": "Sharpness", "from": 0, "to": 200, "value": 16, "scale": 100 },
            { "key": "anisotropy", "id": "IDS_GMIC_ANISOTROPY", "text": "Stroke length", "from": 0, "to": 100, "value": 63, "scale": 100 }
        ],
        "command": "smooth", "args": ["amplitude", "sharpness", "anisotropy", 0.6, 1.1]
    },
    "coloredPencil": {
        "titleId": "IDS_MODEL_EFFECT_COLORED_PENCIL", "title": "Coloured pencil",
        "controls": [
            { "key": "size", "id": "IDS_GMIC_PENCIL_SIZE", "text": "Pencil size", "from": 0, "to": 50, "value": 3, "scale": 10 },
            { "key": "amplitude", "id": "IDS_GMIC_AMOUNT", "text": "Amount", "from": 0, "to": 200, "value": 60 },
            { "key": "hue", "id": "IDS_GMIC_HUE", "text": "Hue", "from": 0, "to": 360, "value": 30 },
            { "key": "saturation", "id": "IDS_GMIC_SATURATION", "text": "Saturation", "from": 0, "to": 100, "value": 50, "scale": 100 }
        ],
        "command": "fx_pencilbw", "args": ["size", "amplitude", "hue", "saturation"]
    },
    "tricolorPoster": {
        "titleId": "IDS_MODEL_EFFECT_TRICOLOR_POSTER", "title": "Tricolour poster",
        "controls": [
            { "key": "levels", "id": "IDS_GMIC_LEVELS", "text": "Tones per colour", "from": 2, "to": 16, "value": 3 }
        ],
        "command": "quantize", "args": ["levels", 1, 1]
    },
    "halftone": {
        "titleId": "IDS_MODEL_EFFECT_HALFTONE", "title": "Halftone",
        "controls": [
            { "key": "tones", "id": "IDS_GMIC_TONES", "text": "Tones", "from": 2, "to": 32, "value": 5 },
            { "key": "dark", "id": "IDS_GMIC_DARK_SIZE", "text": "Dot size (dark)", "from": 2, "to": 64, "value": 8 },
            { "key": "bright", "id": "IDS_GMIC_BRIGHT_SIZE", "text": "Dot size (bright)", "from": 2, "to": 64, "value": 8 },
            { "key": "shape", "id": "IDS_GMIC_SHAPE", "text": "Shape", "value": 5, "choices": [
                choice("IDS_GMIC_SQUARE", "Square"), choice("IDS_GMIC_DIAMOND", "Diamond"), choice("IDS_GMIC_CIRCLE", "Circle"),
                choice("IDS_GMIC_SQUARE_INV", "Square (inverse)"), choice("IDS_GMIC_DIAMOND_INV", "Diamond (inverse)"),
                choice("IDS_GMIC_CIRCLE_INV", "Circle (inverse)")] },
            { "key": "smoothness", "id": "IDS_GMIC_SMOOTHNESS", "text": "Smoothness", "from": 0, "to": 100, "value": 1, "scale": 10 }
        ],
        "command": "halftone", "args": ["tones", "dark", "bright", "shape", "smoothness"]
    },
    "squareLattice": {
        "titleId": "IDS_MODEL_EFFECT_SQUARE_LATTICE", "title": "Square lattice",
        "controls": [
            { "key": "columns", "id": "IDS_GMIC_CELL_WIDTH", "text": "Cell width", "from": 2, "to": 200, "value": 10 },
            { "key": "rows", "id": "IDS_GMIC_CELL_HEIGHT", "text": "Cell height", "from": 2, "to": 200, "value": 10 }
        ],
        "command": "imagegrid", "args": ["columns", "rows"]
    },
    "repairDocument": {
        "titleId": "IDS_MODEL_EFFECT_REPAIR_DOCUMENT", "title": "Repair document",
        "controls": [
            { "key": "amplitude", "id": "IDS_GMIC_AMOUNT", "text": "Amount", "from": 0, "to": 60, "value": 2 },
            { "key": "radius", "id": "IDS_GMIC_RADIUS", "text": "Radius", "from": 1, "to": 64, "value": 6 }
        ],
        "command": "normalize_local", "args": ["amplitude", "radius", 5, 24, 1, 0, 255]
    },
    "stereographicProjection": {
        "titleId": "IDS_MODEL_EFFECT_STEREOGRAPHIC_PROJECTION", "title": "Stereographic projection",
        "controls": [
            { "key": "inverse", "id": "IDS_GMIC_TRANSFORM", "text": "Transform", "value": 0, "choices": [
                choice("IDS_GMIC_DIRECT", "Direct"), choice("IDS_GMIC_INVERSE", "Inverse")] },
            { "key": "cx", "id": "IDS_GMIC_CENTER_X", "text": "Centre (horizontal %)", "from": 0, "to": 100, "value": 50 },
            { "key": "cy", "id": "IDS_GMIC_CENTER_Y", "text": "Centre (vertical %)", "from": 0, "to": 100, "value": 50 },
            { "key": "rx", "id": "IDS_GMIC_RADIUS_X", "text": "Radius (horizontal %)", "from": 0, "to": 100, "value": 50 },
            { "key": "ry", "id": "IDS_GMIC_RADIUS_Y", "text": "Radius (vertical %)", "from": 0, "to": 100, "value": 75 },
            { "key": "horizon", "id": "IDS_GMIC_HORIZON", "text": "Horizon levelling", "from": -10, "to": 10, "value": 0 },
            { "key": "blur", "id": "IDS_GMIC_SIDE_BLUR", "text": "Side blur (%)", "from": 0, "to": 20, "value": 0 },
            { "key": "dilation", "id": "IDS_GMIC_DILATION", "text": "Dilation", "from": -20, "to": 20, "value": 0, "scale": 10 },
            { "key": "mirror", "id": "IDS_GMIC_MIRROR_AXIS", "text": "Mirror", "value": 0, "choices": [
                choice("IDS_GMIC_NONE", "None"), choice("IDS_GMIC_X_AXIS", "Horizontal"), choice("IDS_GMIC_Y_AXIS", "Vertical"),
                choice("IDS_GMIC_XY_AXIS", "Both")] },
            { "key": "boundary", "id": "IDS_GMIC_BOUNDARY", "text": "Outside the picture", "value": 0, "choices": boundaries }
        ],
        // The last two are the centre the radius point was placed for: the same centre.
        "command": "fx_project_stereographic", "args": ["inverse", "cx", "cy", "rx", "ry", "horizon", "blur", "dilation",
                                                        "mirror", "boundary", "cx", "cy"]
    },
    "linearBlur": {
        "titleId": "IDS_MODEL_EFFECT_LINEAR_BLUR", "title": "Linear blur",
        "controls": [
            { "key": "radius", "id": "IDS_GMIC_RADIUS", "text": "Radius", "from": 0, "to": 100, "value": 10 },
            { "key": "angle", "id": "IDS_GMIC_ANGLE", "text": "Angle", "from": 0, "to": 180, "value": 0 }
        ],
        "command": "fx_blur_linear", "args": ["radius", 0.5, "angle", 0, 1, 7, 0]
    },
    "radialBlur": {
        "titleId": "IDS_MODEL_EFFECT_RADIAL_BLUR", "title": "Radial blur", "guide": "fx_blur_angular",
        "controls": [
            { "key": "amount", "id": "IDS_GMIC_AMOUNT", "text": "Amount", "from": 0, "to": 200, "value": 20, "scale": 10 },
            { "key": "cx", "point": true, "value": 50 },
            { "key": "cy", "point": true, "value": 50 }
        ],
        "command": "fx_blur_angular", "args": ["amount", "cx", "cy", 0, 0, 7, 0]
    },
    "circleTransform": {
        "titleId": "IDS_MODEL_EFFECT_CIRCLE_TRANSFORM", "title": "Circle transform", "guide": "fx_circle_transform",
        "controls": [
            { "key": "xScale", "id": "IDS_GMIC_X_SCALE", "text": "Horizontal strength", "from": -160, "to": 160, "value": -20, "scale": 10 },
            { "key": "yScale", "id": "IDS_GMIC_Y_SCALE", "text": "Vertical strength", "from": -160, "to": 160, "value": -20, "scale": 10 },
            { "key": "symmetry", "id": "IDS_GMIC_SYMMETRY", "text": "Symmetry", "value": 0, "choices": [
                choice("IDS_GMIC_NONE", "None"), choice("IDS_GMIC_INSIDE", "Inside"), choice("IDS_GMIC_OUTSIDE", "Outside")] },
            { "key": "cx", "point": true, "value": 50 },
            { "key": "cy", "point": true, "value": 50 },
            { "key": "rx", "point": true, "value": 75 },
            { "key": "ry", "point": true, "value": 50 }
        ],
        // Linear interpolation, mirrored outside, and ten numbers with the last one 1.
        "command": "fx_circle_transform", "args": ["cx", "cy", "rx", "ry", "xScale", "yScale", "symmetry", 1, 3, 1]
    }
}

// The dialogs' names, in the order of the effect panel.
var names = ["addNoise", "reduceNoise", "brushSmudge", "coloredPencil", "tricolorPoster", "halftone", "squareLattice",
             "repairDocument", "stereographicProjection", "linearBlur", "radialBlur", "circleTransform"]

// The controls at their start values.
function defaults(name) {
    var values = {}
    if (!specs[name])
        return values
    var controls = specs[name].controls
    for (var i = 0; i < controls.length; ++i)
        values[controls[i].key] = controls[i].value
    return values
}

// A point in percent, kept inside the picture and to two decimals.
function percent(v) { return Math.round(Math.min(100, Math.max(0, Number(v))) * 100) / 100 }

// The line of dialog name for the given control values (missing ones at their start).
function build(name, given) {
    var spec = specs[name]
    if (!spec)
        return ""
    var values = defaults(name)
    var controls = spec.controls
    for (var i = 0; i < controls.length; ++i) {
        var c = controls[i]
        var v = given && given[c.key] !== undefined ? Number(given[c.key]) : c.value
        if (c.point)
            v = percent(v)
        else if (c.choices)
            v = Math.max(0, Math.min(c.choices.length - 1, Math.round(v)))
        else
            v = Math.max(c.from, Math.min(c.to, Math.round(v))) / (c.scale || 1)
        values[c.key] = Math.round(v * 1000) / 1000
    }
    // Names in "args" are control values, numbers are written as they are.
    var args = spec.args.map(function (a) { return typeof a === "string" ? values[a] : a })
    return spec.command + " " + args.join(",")
}
