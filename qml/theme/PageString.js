.pragma library

// The value of key in a page string "k=v&...": case-insensitive, first match wins, the
// value URL-unescaped; a missing key reads empty.
function value(pageString, key) {
    var escaped = key.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")
    var match = new RegExp("(^|&)" + escaped + "=([^&]*)", "i").exec(pageString || "")
    if (!match)
        return ""
    try {
        return decodeURIComponent(match[2])
    } catch (e) {
        return match[2]
    }
}

// The page string is meant for this page.
function isFor(pageString, pageName) {
    return value(pageString, "pageName") === pageName
}
