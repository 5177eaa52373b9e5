.pragma library

// The smart beauty tools by app id (1 to 18), their sliders and the request each sends.

var tools = [
    {"id": 1, "textId": "IDS_BUTTON_SMART_SKIN", "text": "Smart skin", "icon": "face-smile"},
    {"id": 2, "textId": "IDS_BUTTON_SMART_FACE_THINNING", "text": "Smart face thinning", "icon": "face-smile"},
    {"id": 3, "textId": "IDS_BUTTON_PORTRAIT_BEAUTY", "text": "Portrait beauty", "icon": "face-smile-big"},
    {"id": 4, "textId": "IDS_BUTTON_TRIM_YOUR_CHEEKBONES", "text": "Trim your cheekbones", "icon": "transform-scale"},
    {"id": 5, "textId": "IDS_BUTTON_SHAVE_YOUR_FACE_AND_SHAPE_IT", "text": "Shave your face and shape it", "icon": "transform-scale"},
    {"id": 6, "textId": "IDS_BUTTON_MANUAL_FACE_THINNING", "text": "Manual face thinning", "icon": "transform-scale"},
    {"id": 7, "textId": "IDS_BUTTON_FACE_LENGTH_REGULATION", "text": "Face length regulation", "icon": "transform-scale"},
    {"id": 8, "textId": "IDS_BUTTON_CHIN_TRIM", "text": "Chin trim", "icon": "transform-scale"},
    {"id": 9, "textId": "IDS_BUTTON_EYE_SHAPE_MODIFICATION", "text": "Eye shape modification", "icon": "view-preview"},
    {"id": 10, "textId": "IDS_BUTTON_NOSE_TRIM", "text": "Nose trim", "icon": "transform-scale"},
    {"id": 11, "textId": "IDS_BUTTON_TRIM_THE_MOUTH", "text": "Trim the mouth", "icon": "transform-scale"},
    {"id": 12, "textId": "IDS_BUTTON_OVERALL_MAKEUP", "text": "Overall makeup", "icon": "draw-brush"},
    {"id": 13, "textId": "IDS_BUTTON_BASE_MAKEUP", "text": "Base makeup", "icon": "draw-brush"},
    {"id": 14, "textId": "IDS_BUTTON_GIRLIS_MAKEUP", "text": "Girlish makeup", "icon": "draw-brush"},
    {"id": 15, "textId": "IDS_BUTTON_VIBRANT_MAKEUP", "text": "Vibrant makeup", "icon": "draw-brush"},
    {"id": 16, "textId": "IDS_BUTTON_ELEGANT_MAKEUP", "text": "Elegant makeup", "icon": "draw-brush"},
    {"id": 17, "textId": "IDS_BUTTON_GLAMOUR_MAKEUP", "text": "Glamour makeup", "icon": "draw-brush"},
    {"id": 18, "textId": "IDS_BUTTON_PLUM_MAKEUP", "text": "Plum makeup", "icon": "draw-brush"}
]

var MiB = 1024 * 1024

// The face liquify and skin tools take larger pictures than the others.
function allowed(appId, bytes, width, height) {
    var large = appId === 1 || appId === 2
    var maxBytes = (large ? 6 : 3) * MiB
    var minSide = large ? 129 : 11
    var maxSide = large ? 5000 : 2000
    return bytes >= 1 && bytes <= maxBytes && width >= minSide && width <= maxSide
           && height >= minSide && height <= maxSide
}

function prompt(appId) {
    return appId === 1 || appId === 2 ? "IDS_BUTTON_AI_BEAUTY_PROMPT" : "IDS_BUTTON_AI_OTHER_PROMPT"
}

function slider(key, textId, text, value, type, from) {
    // type: the tidy-up shape type; for a two-sided slider [above 0, below 0].
    return {"key": key, "textId": textId, "text": text, "from": from === undefined ? 0 : from, "to": 100,
            "value": value, "type": type}
}

function shapeStrength(type) {
    return [slider("strength", "IDS_BUTTON_BEAUTY_SHAPE_STRENGTH", "Beauty shape strength", 60, type)]
}

function sliders(appId) {
    switch (appId) {
    case 1: return [slider("retouch", "IDS_BEAUTY_PEELING", "Peeling", 66),
                    slider("whitening", "IDS_BEAUTY_WHITENING", "Whitening", 66)]
    case 2: return [slider("slim", "IDS_BEAUTY_THINNING_FORCE", "Face thinning force", 50)]
    case 3: return [slider("sharp", "IDS_BEAUTY_SHARPEN", "Sharpen", 30),
                    slider("smooth", "IDS_BEAUTY_SMOOTHNESS", "Smoothness", 60),
                    slider("white", "IDS_BEAUTY_WHITENING", "Whitening", 30)]
    case 4: return shapeStrength(0)
    case 5: return shapeStrength(1)
    case 6: return shapeStrength(2)
    case 7: return shapeStrength(7)
    case 8: return [slider("chinLength", "IDS_BEAUTY_CHIN_LENGTH", "Chin length", 0, [5, 4], -100),
                    slider("thinChin", "IDS_BEAUTY_THIN_CHIN", "Thin chin", 0, 6)]
    case 9: return [slider("enlargeEyes", "IDS_BEAUTY_ENLARGE_EYES", "Enlarge eyes", 0, 8),
                    slider("eyeDistance", "IDS_BEAUTY_EYE_DISTANCE", "Distance between eyes", 0, [10, 9], -100),
                    slider("innerCorner", "IDS_BEAUTY_INNER_CORNER", "Inner corner", 0, 11),
                    slider("outerCorner", "IDS_BEAUTY_OUTER_CORNER", "Outer corner", 0, 12),
                    slider("eyeHeight", "IDS_BEAUTY_EYE_HEIGHT", "Height of eyes", 0, 13)]
    case 10: return [slider("nasalWing", "IDS_BEAUTY_NASAL_WING", "Nasal wing", 0, 15),
                     slider("noseScale", "IDS_BEAUTY_NOSE_SCALE", "Scale of nose", 0, 16),
                     slider("noseHeight", "IDS_BEAUTY_NOSE_HEIGHT", "Height of nose", 0, 17)]
    case 11: return [slider("lipWidth", "IDS_BEAUTY_LIP_WIDTH", "Width of lips", 0, [19, 18], -100),
                     slider("lipHeight", "IDS_BEAUTY_LIP_HEIGHT", "Height of lips", 0, 20),
                     slider("people", "IDS_BUTTON_PEOPLE", "People", 0, 21)]
    default: return appId >= 12 && appId <= 18 ? [slider("makeup", "IDS_BEAUTY_MAKEUP_STRENGTH", "Makeup strength", 50)] : []
    }
}

// One {"shapetype", "strength"} per slider that is not 0, in the table's order.
function tidyupList(appId, values) {
    var list = []
    var controls = sliders(appId)
    for (var i = 0; i < controls.length; ++i) {
        var v = Math.round(values[i])
        if (!v)
            continue
        var type = controls[i].type
        if (Array.isArray(type))
            list.push({"shapetype": v > 0 ? type[0] : type[1], "strength": Math.abs(v)})
        else
            list.push({"shapetype": type, "strength": v})
    }
    return list
}

// The window's operation and its arguments for the tool and slider values.
function request(appId, values, original) {
    var v = values.map(function (x) { return Math.round(x) })
    if (appId === 1)
        return {"op": "doRetouchSkin", "args": [original, v[0], v[1]]}
    if (appId === 2)
        return {"op": "doLiquifyFace", "args": [original, v[0]]}
    if (appId === 3)
        return {"op": "doFaceBeauty", "args": [original, v[0], v[1], v[2]]}
    if (appId >= 4 && appId <= 11)
        return {"op": "doFaceTidyup", "args": [original, tidyupList(appId, values)]}
    if (appId >= 12 && appId <= 18)
        return {"op": "doFaceMakeup", "args": [original, appId - 12, v[0], 0]}
    return null
}

// Whether the request goes out: the tools whose values are all 0 send nothing.
function sends(appId, values) {
    if (appId >= 1 && appId <= 3)
        return values.some(function (x) { return Math.round(x) !== 0 })
    if (appId >= 4 && appId <= 11)
        return tidyupList(appId, values).length > 0
    return appId >= 12 && appId <= 18
}
