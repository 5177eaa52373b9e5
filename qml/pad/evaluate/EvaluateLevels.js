.pragma library

// One to five stars for a dimension's grade out of 100; a grade that is no number has one.
function stars(grade) {
    var g = Number(grade)
    if (isNaN(g) || g < 40)
        return 1
    if (g < 60)
        return 2
    if (g < 80)
        return 3
    if (g < 90)
        return 4
    return 5
}

// The level a total score reaches: its text id and English text.
function level(score) {
    var s = Number(score)
    if (isNaN(s) || s <= 30)
        return ["IDS_WORK_COMMENT_NEW", "Novice explorer"]
    if (s <= 50)
        return ["IDS_WORK_COMMENT_GERM", "Germ of ideas"]
    if (s <= 70)
        return ["IDS_WORK_COMMENT_CAPTOR", "Inspirationist"]
    if (s <= 90)
        return ["IDS_WORK_COMMENT_ANTHONY", "Art interpreter"]
    return ["IDS_WORK_COMMENT_ONEIROMANCER", "Dream artist"]
}
