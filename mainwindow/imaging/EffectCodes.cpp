/*
 * Fills a caller's map with image effect ids and their integer codes, building each key from a
 * shared prefix and a row of one static table.
 */
#include "EffectCodes.h"

#include <utility>

namespace EffectCodes {

void registerAll(std::map<QString, int>& table)
{
    // The codes stop matching the row position after 34: they jump to 100 and pass over 104 and
    // 105, which have constants in the header but no id here.
    static const std::pair<const char*, int> Rows[] = {
        { "grey", 0 },
        { "constrast", 1 },
        { "brighness", 2 },
        { "blur", 3 },
        { "sharp", 4 },
        { "mask", 5 },
        { "frame", 6 },
        { "replace_image", 7 },
        { "filter", 8 },
        { "pencil", 9 },
        { "negative", 10 },
        { "glass", 11 },
        { "spreadimage", 12 },
        { "ripple", 13 },
        { "Spiral", 14 },
        { "rotate3d", 15 },
        { "roll", 16 },
        { "mosaic", 17 },
        { "original", 18 },
        { "thumb", 19 },
        { "custom", 20 },
        { "3DGray", 21 },
        { "filter_filter", 22 },
        { "Double", 23 },
        { "Diff", 24 },
        { "Solarize", 25 },
        { "HSL", 26 },
        { "blurmore", 27 },
        { "USMsharpen", 28 },
        { "Edgesharpen", 29 },
        { "Moresharpen", 30 },
        { "gaussianblur", 31 },
        { "ColorLevel", 32 },
        { "ColorLevel_Auto", 33 },
        { "Binarization", 34 },
        { "Stylize", 100 },
        { "Wind", 101 },
        { "Shake", 102 },
        { "Focus_Blur", 103 },
        { "Matting", 106 },
        { "GMIC_Filter", 107 },
    };
    // Adding or removing a row without changing Count stops the build; a repeated id would not.
    static_assert(sizeof(Rows) / sizeof(Rows[0]) == Count, "one row per effect id");
    // The row "blur" becomes the key "Image_Effect_blur" with code 3.
    for (const auto& row : Rows)
        table.emplace(QStringLiteral("Image_Effect_") + QLatin1String(row.first), row.second);
}

} // namespace EffectCodes
