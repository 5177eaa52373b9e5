// The text engine data of a text layer: paragraph and style runs, the rendered shape and
// the resources, in the published keys, filled from a text object's paragraphs and runs.
#include "CPsdDocumentWriter.h"
#include "psd/PsdFormat.h"

#include "CFontDatabase.h"
#include "psd/PsdTextData.h"
#include "psd/PsdValue.h"

#include <QColor>
#include <QRectF>
#include <QVariantMap>

namespace {

using PsdFormat::kHorizontal;
using PsdFormat::kNoSet;
using PsdFormat::kPercent;
using PsdFormat::kPointsPerInch;

constexpr int kColorType = 1;
constexpr int kParagraphJoinable = 1;
constexpr int kStyleJoinable = 2;
constexpr int kMojiKumiSets = 4;
// One UTF-16 unit, so a paragraph that gets the mark grows by exactly one in both run length
// arrays.
const QString kParagraphMark = QStringLiteral("\r");
const QString kNormalSheet = QStringLiteral("Normal RGB");

// The helper picked decides the type a value is stored with. A key that is first given a default
// and later overridden goes through the same helper both times: Leading is a number in the fresh
// record and in characterProperties, Tracking an integer in both.
PsdValue number(double value) { return PsdValue::number(value); }
PsdValue integer(int value) { return PsdValue::integer(value); }
PsdValue flag(bool value) { return PsdValue::boolean(value); }

PsdValue numbers(std::initializer_list<double> values)
{
    PsdValue list = PsdValue::list();
    for (double v : values)
        list.append(number(v));
    return list;
}

// Alpha comes first in Values, before red, green and blue. engineColor(1.0, 0.0, 0.0, 0.0) is
// therefore opaque black, while the grid's engineColor(0.0, 0.0, 0.0, 1.0) is blue with alpha 0.
PsdValue engineColor(double a, double r, double g, double b)
{
    PsdValue colour = PsdValue::object();
    colour.set(QStringLiteral("Type"), integer(kColorType));
    colour.set(QStringLiteral("Values"), numbers({a, r, g, b}));
    return colour;
}

// QColor parses the text, so "#RRGGBB" comes out with alpha 1.0 and "#AARRGGBB" brings its own:
// "#80FF0000" gives Values of about 0.502, 1, 0, 0. Text that QColor cannot parse yields an
// invalid colour, whose components read as opaque black.
PsdValue colorToEngineColor(const QString &text)
{
    const QColor c(text);
    return engineColor(c.alphaF(), c.redF(), c.greenF(), c.blueF());
}

// The font set's fixed fields: FontType, Name, Script, Synthetic.
PsdValue fontEntry(const QString &name, int fontType, int script)
{
    PsdValue entry = PsdValue::object();
    entry.set(QStringLiteral("FontType"), integer(fontType));
    entry.set(QStringLiteral("Name"), PsdValue::text(name));
    entry.set(QStringLiteral("Script"), integer(script));
    entry.set(QStringLiteral("Synthetic"), integer(0));
    return entry;
}

// Single-precision constants, as the format's own writer keeps them.
double single(float value) { return double(value); }

PsdValue glyphSpacing() { return numbers({1.0, 1.0, 1.0}); }
PsdValue letterSpacing() { return numbers({0.0, 0.0, 0.0}); }
// Widening 0.8f to double gives about 0.800000011920929 rather than 0.8, so writing these as plain
// double literals would change the stored numbers.
PsdValue wordSpacing() { return numbers({single(0.8f), 1.0, single(1.33f)}); }

// Paragraph properties, in the record's (alphabetical) order; values a fresh record leaves
// open are 0.
PsdValue freshParagraphProperties()
{
    // Both users of these values start from a full copy and override parts of it:
    // normalParagraphProperties for the named sheet, paragraphProperties for each paragraph. A
    // default changed here reaches every key that those two leave alone.
    PsdValue p = PsdValue::object();
    p.set(QStringLiteral("AutoHyphenate"), flag(true));
    p.set(QStringLiteral("AutoLeading"), number(1.75));
    p.set(QStringLiteral("Burasagari"), flag(false));
    p.set(QStringLiteral("ConsecutiveHyphens"), integer(8));
    p.set(QStringLiteral("EndIndent"), number(0.0));
    p.set(QStringLiteral("EveryLineComposer"), flag(false));
    p.set(QStringLiteral("FirstLineIndent"), number(0.0));
    // The three spacing lists start empty. normalParagraphProperties and paragraphProperties both
    // replace them with the triples from glyphSpacing, letterSpacing and wordSpacing.
    p.set(QStringLiteral("GlyphSpacing"), PsdValue::list());
    p.set(QStringLiteral("Hanging"), flag(false));
    p.set(QStringLiteral("HyphenatedWordSize"), integer(6));
    p.set(QStringLiteral("Justification"), integer(0));
    p.set(QStringLiteral("Kinsoku"), integer(kNoSet));
    p.set(QStringLiteral("KinsokuOrder"), integer(0));
    p.set(QStringLiteral("LeadingType"), integer(1));
    p.set(QStringLiteral("LetterSpacing"), PsdValue::list());
    p.set(QStringLiteral("Mojikumi"), integer(kNoSet));
    p.set(QStringLiteral("PostHyphen"), integer(2));
    p.set(QStringLiteral("PreHyphen"), integer(2));
    p.set(QStringLiteral("SpaceAfter"), number(0.0));
    p.set(QStringLiteral("SpaceBefore"), number(0.0));
    p.set(QStringLiteral("StartIndent"), number(0.0));
    p.set(QStringLiteral("WordSpacing"), PsdValue::list());
    p.set(QStringLiteral("Zone"), number(36.0));
    return p;
}

PsdValue normalParagraphProperties()
{
    PsdValue p = freshParagraphProperties();
    p.set(QStringLiteral("AutoLeading"), number(single(1.2f)));
    p.set(QStringLiteral("GlyphSpacing"), glyphSpacing());
    p.set(QStringLiteral("LeadingType"), integer(0));
    p.set(QStringLiteral("LetterSpacing"), letterSpacing());
    p.set(QStringLiteral("WordSpacing"), wordSpacing());
    return p;
}

// Serves both the named sheet in the resources and the unnamed sheets of the paragraph runs; an
// empty name leaves the Name key out altogether. With withProperties false the passed properties
// are ignored and Properties is written as an empty object, which is how the default run data gets
// its sheet.
PsdValue paragraphSheet(const QString &name, bool withProperties, const PsdValue &properties)
{
    PsdValue sheet = PsdValue::object();
    sheet.set(QStringLiteral("DefaultStyleSheet"), integer(0));
    if (!name.isEmpty())
        sheet.set(QStringLiteral("Name"), PsdValue::text(name));
    sheet.set(QStringLiteral("Properties"), withProperties ? properties : PsdValue::object());
    return sheet;
}

PsdValue adjustments()
{
    PsdValue a = PsdValue::object();
    a.set(QStringLiteral("Axis"), numbers({1.0, 0.0, 1.0}));
    a.set(QStringLiteral("XY"), numbers({0.0, 0.0}));
    return a;
}

// Character properties of a fresh record, in the record's order; the fill colour is open.
PsdValue freshCharacterProperties()
{
    // No FillColor is set here, so a run without a pen colour is written without that key. The
    // normal style sheet adds its own in normalCharacterProperties.
    PsdValue c = PsdValue::object();
    c.set(QStringLiteral("AutoKerning"), flag(true));
    c.set(QStringLiteral("AutoLeading"), flag(true));
    c.set(QStringLiteral("BaselineDirection"), integer(2));
    c.set(QStringLiteral("BaselineShift"), number(0.0));
    c.set(QStringLiteral("CharacterDirection"), integer(0));
    c.set(QStringLiteral("DLigatures"), flag(false));
    c.set(QStringLiteral("DiacriticPos"), integer(2));
    c.set(QStringLiteral("FauxBold"), flag(false));
    c.set(QStringLiteral("FauxItalic"), flag(false));
    c.set(QStringLiteral("FillFirst"), flag(true));
    c.set(QStringLiteral("FillFlag"), flag(true));
    c.set(QStringLiteral("Font"), integer(2));
    c.set(QStringLiteral("FontBaseline"), integer(0));
    c.set(QStringLiteral("FontCaps"), integer(0));
    c.set(QStringLiteral("FontSize"), number(12.0));
    c.set(QStringLiteral("HindiNumbers"), flag(false));
    c.set(QStringLiteral("HorizontalScale"), number(1.0));
    c.set(QStringLiteral("Kashida"), integer(1));
    c.set(QStringLiteral("Kerning"), integer(0));
    c.set(QStringLiteral("Language"), integer(0));
    c.set(QStringLiteral("Leading"), number(0.0));
    c.set(QStringLiteral("Ligatures"), flag(true));
    c.set(QStringLiteral("NoBreak"), flag(false));
    c.set(QStringLiteral("OutlineWidth"), number(1.0));
    c.set(QStringLiteral("Strikethrough"), flag(false));
    c.set(QStringLiteral("StrokeFlag"), flag(false));
    c.set(QStringLiteral("StyleRunAlignment"), integer(2));
    c.set(QStringLiteral("Tracking"), integer(0));
    c.set(QStringLiteral("Tsume"), number(0.0));
    c.set(QStringLiteral("Underline"), flag(false));
    c.set(QStringLiteral("VerticalScale"), number(1.0));
    c.set(QStringLiteral("YUnderline"), integer(1));
    return c;
}

// Completes the fresh record with opaque black for fill and stroke, alpha being the first
// component. Only the named style sheet in the resources uses it; the runs of the text go through
// characterProperties.
PsdValue normalCharacterProperties()
{
    PsdValue c = freshCharacterProperties();
    c.set(QStringLiteral("FillColor"), engineColor(1.0, 0.0, 0.0, 0.0));
    c.set(QStringLiteral("StrokeColor"), engineColor(1.0, 0.0, 0.0, 0.0));
    return c;
}

// Matches the whole alignment value and does not test bits: 4 gives 2, but a combined value such
// as 6 matches no case and falls to 0. Several codes share one result (2 and 64 both give 1), so
// the original code cannot be recovered from what is written.
int justificationOf(int alignment)
{
    switch (alignment) {
    case 2: case 64: return 1;
    case 4: case 128: return 2;
    case 512: return 3;
    case 2048: return 4;
    case 1024: return 5;
    case 8: case 256: return 6;
    default: return 0;
    }
}

int antiAliasOf(const QString &preset)
{
    // An empty preset has a code of its own, 5, which no entry of the table uses. It has to be
    // caught before the lookup, whose fallback would turn it into 4.
    if (preset.isEmpty())
        return 5;
    static const QHash<QString, int> kinds{{QStringLiteral("Anno"), 0},
                                           {QStringLiteral("AnCr"), 1},
                                           {QStringLiteral("AnSt"), 2},
                                           {QStringLiteral("AnSm"), 3},
                                           {QStringLiteral("antiAliasSharp"), 4},
                                           {QStringLiteral("antiAliasPlatformLCD"), 6},
                                           {QStringLiteral("antiAliasPlatformGray"), 7}};
    // A name missing from the table gets the same code as antiAliasSharp. The lookup is
    // case-sensitive, so "AnCr" gives 1 while "ancr" gives 4.
    return kinds.value(preset, 4);
}

// Starts from the fresh record and overrides only what the block carries, so a missing key means
// the default and not zero. Lengths are multiplied by toPixels: an indent of 12 with a factor of
// 2.0 is written as 24.
PsdValue paragraphProperties(const QVariantMap &block, double toPixels)
{
    PsdValue p = freshParagraphProperties();
    auto length = [&](const char *key, const char *target) {
        if (block.contains(QLatin1String(key)))
            p.set(QLatin1String(target), number(block.value(QLatin1String(key)).toDouble() * toPixels));
    };
    if (block.contains(QStringLiteral("text_ligature")))
        p.set(QStringLiteral("AutoHyphenate"), flag(block.value(QStringLiteral("text_ligature")).toBool()));
    length("paragraph_right_indent", "EndIndent");
    length("paragraph_first_indent", "FirstLineIndent");
    if (block.contains(QStringLiteral("textalignment")))
        p.set(QStringLiteral("Justification"), integer(justificationOf(block.value(QStringLiteral("textalignment")).toInt())));
    if (block.contains(QStringLiteral("paragraph_head_tail_punctuation"))) {
        const int punctuation = block.value(QStringLiteral("paragraph_head_tail_punctuation")).toInt();
        // The codes swap places on the way: 1 stays 1, 2 becomes 0, and any other value, 0
        // included, means no set.
        p.set(QStringLiteral("Kinsoku"), integer(punctuation == 1 ? 1 : punctuation == 2 ? 0 : kNoSet));
    }
    if (block.contains(QStringLiteral("paragraph_punctuation_extra"))) {
        const int extra = block.value(QStringLiteral("paragraph_punctuation_extra")).toInt();
        // The block counts from 1 and keeps 0 for none, while the written index counts from 0: 1
        // becomes 0, 3 becomes 2, and 0 becomes kNoSet.
        p.set(QStringLiteral("Mojikumi"), integer(extra == 0 ? kNoSet : extra - 1));
    }
    // The text object's two space keys are named after the opposite space.
    length("paragraph_before_space", "SpaceAfter");
    length("paragraph_after_space", "SpaceBefore");
    length("paragraph_left_indent", "StartIndent");
    // These three do not depend on the block; they are set for every paragraph to replace the
    // empty lists of the fresh record.
    p.set(QStringLiteral("GlyphSpacing"), glyphSpacing());
    p.set(QStringLiteral("LetterSpacing"), letterSpacing());
    p.set(QStringLiteral("WordSpacing"), wordSpacing());
    return p;
}

// Joins family and style with a hyphen, "Arial" and "Bold" giving "Arial-Bold"; without a style
// the family stands alone. collectTextFonts names its entries with this and characterProperties
// searches by it, so a change to the format has to hold for both.
QString runFontName(const QVariantMap &run)
{
    const QString family = run.value(QStringLiteral("font_family")).toString();
    const QString style = run.value(QStringLiteral("font_style")).toString();
    return style.isEmpty() ? family : family + QLatin1Char('-') + style;
}

// Turns one text run into style sheet data: the fresh record, overridden by the keys the run
// carries. The fonts must still have the names collectTextFonts gave them, since the run's font is
// found by comparing names; the abbreviated names that fillTextResources writes would not match.
PsdValue characterProperties(const QVariantMap &run, const QVector<PsdValue> &fonts, double toPixels)
{
    PsdValue c = freshCharacterProperties();
    auto has = [&run](const char *key) { return run.contains(QLatin1String(key)); };
    auto value = [&run](const char *key) { return run.value(QLatin1String(key)); };
    if (has("font_rowspacing")) {
        // A row spacing of exactly 0 stands for automatic leading. Any other value switches
        // AutoLeading off and is scaled: 20 with a factor of 2.0 gives a Leading of 40.
        const double rows = value("font_rowspacing").toDouble();
        c.set(QStringLiteral("AutoLeading"), flag(rows == 0.0));
        c.set(QStringLiteral("Leading"), number(rows == 0.0 ? 0.0 : rows * toPixels));
    }
    // The run's two spacing keys go to different targets: this one to Kerning,
    // selected_letterspacing further down to Tracking. Both are written as integers and, unlike
    // the lengths, are not scaled to pixels.
    if (has("font_letterspacing"))
        c.set(QStringLiteral("Kerning"), integer(value("font_letterspacing").toInt()));
    if (has("font_strikeout"))
        c.set(QStringLiteral("Strikethrough"), flag(value("font_strikeout").toBool()));
    if (has("font_underline")) {
        const bool underline = value("font_underline").toBool();
        c.set(QStringLiteral("Underline"), flag(underline));
        // YUnderline runs opposite to the flag: 0 with an underline, 1 without, the latter being
        // the fresh record's value.
        c.set(QStringLiteral("YUnderline"), integer(underline ? 0 : 1));
    }
    if (has("text_upper"))
        c.set(QStringLiteral("FontCaps"), integer(value("text_upper").toBool() ? 2 : 0));
    if (has("font_family")) {
        const QString name = runFontName(run);
        // The index is a position in the fonts list, and fillTextResources writes the font set in
        // the order of the list it is given, so both must receive the same order. The first
        // matching name wins; a name that is not found falls back to entry 0.
        int index = 0;
        for (int i = 0; i < fonts.size(); ++i)
            if (fonts.at(i).value(QStringLiteral("Name")).toString() == name) {
                index = i;
                break;
            }
        c.set(QStringLiteral("Font"), integer(index));
    }
    if (has("pen_color"))
        c.set(QStringLiteral("FillColor"), colorToEngineColor(value("pen_color").toString()));
    if (has("font_pointsize"))
        c.set(QStringLiteral("FontSize"), number(value("font_pointsize").toDouble() * toPixels));
    // Percentages become factors, in line with the fresh record's 1.0 for unscaled text: 150
    // percent is written as 1.5.
    if (has("vertical_scaled"))
        c.set(QStringLiteral("VerticalScale"), number(value("vertical_scaled").toDouble() / kPercent));
    if (has("horizontal_scaled"))
        c.set(QStringLiteral("HorizontalScale"), number(value("horizontal_scaled").toDouble() / kPercent));
    if (has("baseline_offset"))
        c.set(QStringLiteral("BaselineShift"), number(value("baseline_offset").toDouble() * toPixels));
    if (has("selected_letterspacing"))
        c.set(QStringLiteral("Tracking"), integer(value("selected_letterspacing").toInt()));
    if (has("text_superscript") || has("text_subscript")) {
        // Superscript wins when both keys are true. When the keys are present but false, the
        // baseline is written as 0, the same as the default.
        const int baseline = value("text_superscript").toBool() ? 1 : value("text_subscript").toBool() ? 2 : 0;
        c.set(QStringLiteral("FontBaseline"), integer(baseline));
    }
    if (has("font_bold"))
        c.set(QStringLiteral("FauxBold"), flag(value("font_bold").toBool()));
    if (has("font_italic"))
        c.set(QStringLiteral("FauxItalic"), flag(value("font_italic").toBool()));
    // The same fixed colour goes to every run, whatever its own colour. StrokeFlag is still false
    // from the fresh record, as nothing here switches it on.
    c.set(QStringLiteral("StrokeColor"),
          engineColor(1.0, single(0.77255f), single(0.4549f), single(0.23923f)));
    return c;
}

// Writes two parallel arrays: a sheet for each non-empty block and a length for each paragraph of
// the fragments. They pair up by position, so the caller has to pass one filled block per
// paragraph, in the same order. The paragraph marks must already be in the fragments, because the
// lengths are counted from their content.
void fillParagraphRun(PsdValue &engine, const QVariantList &blocks, const QVariantList &fragments, double toPixels)
{
    PsdValue run = PsdValue::object();
    PsdValue defaults = PsdValue::object();
    defaults.set(QStringLiteral("ParagraphSheet"), paragraphSheet(QString(), false, freshParagraphProperties()));
    defaults.set(QStringLiteral("Adjustments"), adjustments());
    run.set(QStringLiteral("DefaultRunData"), defaults);
    PsdValue elements = PsdValue::list();
    for (const QVariant &item : blocks) {
        const QVariantMap block = item.toMap();
        if (block.isEmpty())
            continue;
        PsdValue element = PsdValue::object();
        element.set(QStringLiteral("ParagraphSheet"),
                    paragraphSheet(QString(), true, paragraphProperties(block, toPixels)));
        element.set(QStringLiteral("Adjustments"), adjustments());
        elements.append(element);
    }
    run.set(QStringLiteral("RunArray"), elements);
    PsdValue lengths = PsdValue::list();
    for (int i = 0; i < fragments.size(); ++i) {
        // Sums the UTF-16 units of the paragraph's runs, so a character outside the basic plane
        // counts as two. For the paragraphs "Ab\r" and "cd" this gives 3 and 2, and the closing
        // mark raises the second to 3.
        int length = 0;
        for (const QVariant &r : fragments.at(i).toList())
            length += r.toMap().value(QStringLiteral("content")).toString().size();
        // The last paragraph counts the mark the written text ends with.
        if (i == fragments.size() - 1)
            ++length;
        lengths.append(integer(length));
    }
    run.set(QStringLiteral("RunLengthArray"), lengths);
    run.set(QStringLiteral("IsJoinable"), integer(kParagraphJoinable));
    engine.set(QStringLiteral("ParagraphRun"), run);
}

// Describes the text's frame as a single shape. Box text (type 1) carries its bounds, point text
// (type 0) a base point at the origin, and the type is repeated at three levels that have to
// agree: the shape, its Photoshop cookie and that cookie's base.
void fillRenderedShapes(PsdValue &engine, int orientation, bool box, const QRectF &boxRect)
{
    const bool horizontal = orientation == kHorizontal;
    const int shapeType = box ? 1 : 0;
    PsdValue base = PsdValue::object();
    base.set(QStringLiteral("ShapeType"), integer(shapeType));
    // Together the three points form the identity transform: the two unit axes and no offset.
    base.set(QStringLiteral("TransformPoint0"), numbers({1.0, 0.0}));
    base.set(QStringLiteral("TransformPoint1"), numbers({0.0, 1.0}));
    base.set(QStringLiteral("TransformPoint2"), numbers({0.0, 0.0}));
    PsdValue photoshop = PsdValue::object();
    photoshop.set(QStringLiteral("ShapeType"), integer(shapeType));
    if (box)
        photoshop.set(QStringLiteral("BoxBounds"), numbers({boxRect.x(), boxRect.y(), boxRect.width(), boxRect.height()}));
    else
        photoshop.set(QStringLiteral("PointBase"), numbers({0.0, 0.0}));
    photoshop.set(QStringLiteral("Base"), base);
    PsdValue cookie = PsdValue::object();
    cookie.set(QStringLiteral("Photoshop"), photoshop);
    PsdValue lines = PsdValue::object();
    lines.set(QStringLiteral("WritingDirection"), integer(horizontal ? 0 : 1));
    lines.set(QStringLiteral("Children"), PsdValue::list());
    PsdValue shape = PsdValue::object();
    shape.set(QStringLiteral("ShapeType"), integer(shapeType));
    shape.set(QStringLiteral("Procession"), integer(0));
    shape.set(QStringLiteral("Lines"), lines);
    shape.set(QStringLiteral("Cookie"), cookie);
    PsdValue shapes = PsdValue::object();
    // Vertical text is 2 here but 1 in the lines above, while horizontal text is 0 in both. The
    // two codes are not interchangeable.
    shapes.set(QStringLiteral("WritingDirection"), integer(horizontal ? 0 : 2));
    shapes.set(QStringLiteral("Children"), PsdValue::list({shape}));
    PsdValue rendered = PsdValue::object();
    rendered.set(QStringLiteral("Version"), integer(1));
    rendered.set(QStringLiteral("Shapes"), shapes);
    engine.set(QStringLiteral("Rendered"), rendered);
}

// Writes one style sheet per run together with the run lengths, and returns the joined content of
// all runs. The lengths are taken from the same strings that are joined, which keeps them in step
// with the text stored by fillTextEngineData.
QString fillStyleRun(PsdValue &engine, const QVariantList &fragments, const QVector<PsdValue> &fonts, double toPixels)
{
    PsdValue run = PsdValue::object();
    PsdValue elements = PsdValue::list();
    PsdValue lengths = PsdValue::list();
    QString whole;
    for (const QVariant &paragraph : fragments) {
        for (const QVariant &item : paragraph.toList()) {
            const QVariantMap map = item.toMap();
            PsdValue sheet = PsdValue::object();
            sheet.set(QStringLiteral("StyleSheetData"), characterProperties(map, fonts, toPixels));
            PsdValue element = PsdValue::object();
            element.set(QStringLiteral("StyleSheet"), sheet);
            elements.append(element);
            if (map.contains(QStringLiteral("content"))) {
                const QString content = map.value(QStringLiteral("content")).toString();
                whole += content;
                lengths.append(integer(content.size()));
            }
        }
    }
    // The last run counts the mark the written text ends with.
    if (lengths.size() > 0) {
        // The items are taken out, the last one is raised by one and the list is built again from
        // them. With runs "Ab\r" and "cd" the lengths 3 and 2 become 3 and 3. Their sum of 6
        // equals that of the paragraph lengths and is one more than the 5 units of the returned
        // text, which does not contain the closing mark.
        QVector<PsdValue> items = lengths.items();
        items.last() = integer(int(items.last().toInteger()) + 1);
        lengths = PsdValue::list(items);
    }
    run.set(QStringLiteral("IsJoinable"), integer(kStyleJoinable));
    run.set(QStringLiteral("RunArray"), elements);
    run.set(QStringLiteral("RunLengthArray"), lengths);
    engine.set(QStringLiteral("StyleRun"), run);
    return whole;
}

PsdValue gridInfo()
{
    PsdValue grid = PsdValue::object();
    grid.set(QStringLiteral("AlignLineHeightToGridFlags"), flag(false));
    // With alpha as the first argument, both grid colours are fully transparent; the grid itself
    // is switched off too.
    grid.set(QStringLiteral("GridColor"), engineColor(0.0, 0.0, 0.0, 1.0));
    grid.set(QStringLiteral("GridIsOn"), flag(false));
    grid.set(QStringLiteral("GridLeading"), number(22.0));
    grid.set(QStringLiteral("GridLeadingFillColor"), engineColor(0.0, 0.0, 0.0, 1.0));
    grid.set(QStringLiteral("GridSize"), number(18.0));
    grid.set(QStringLiteral("ShowGrid"), flag(false));
    return grid;
}

// Fills one resource dictionary; fillTextResources calls it for two of them with the same font
// set, so both end up with equal content.
void fillResources(PsdValue &resources, const PsdValue &fontSet)
{
    resources.set(QStringLiteral("FontSet"), fontSet);
    PsdValue mojikumi = PsdValue::list();
    for (int i = 1; i <= kMojiKumiSets; ++i) {
        PsdValue set = PsdValue::object();
        // The names are numbered from 1, giving Photoshop6MojiKumiSet1 to Photoshop6MojiKumiSet4.
        set.set(QStringLiteral("InternalName"), PsdValue::text(QStringLiteral("Photoshop6MojiKumiSet%1").arg(i)));
        mojikumi.append(set);
    }
    resources.set(QStringLiteral("MojiKumiSet"), mojikumi);
    resources.set(QStringLiteral("ParagraphSheetSet"),
                  PsdValue::list({paragraphSheet(kNormalSheet, true, normalParagraphProperties())}));
    resources.set(QStringLiteral("SmallCapSize"), number(single(0.7f)));
    PsdValue styleSheet = PsdValue::object();
    styleSheet.set(QStringLiteral("Name"), PsdValue::text(kNormalSheet));
    styleSheet.set(QStringLiteral("StyleSheetData"), normalCharacterProperties());
    resources.set(QStringLiteral("StyleSheetSet"), PsdValue::list({styleSheet}));
    resources.set(QStringLiteral("SubscriptPosition"), number(single(0.333f)));
    resources.set(QStringLiteral("SubscriptSize"), number(single(0.583f)));
    resources.set(QStringLiteral("SuperscriptPosition"), number(single(0.333f)));
    resources.set(QStringLiteral("SuperscriptSize"), number(single(0.583f)));
    // Both zeros are positions in the sheet sets written above, each of which holds just the
    // normal sheet. A sheet inserted before it would require these indices to change, and the
    // DefaultStyleSheet of paragraphSheet as well.
    resources.set(QStringLiteral("TheNormalParagraphSheet"), integer(0));
    resources.set(QStringLiteral("TheNormalStyleSheet"), integer(0));
}

} // namespace

// Builds the font list whose positions the runs refer to: the families in order of first use, then
// the joined family and style names, then two fixed fonts. Runs of Arial Bold, Arial and Times
// give Arial 0, Times 1, Arial-Bold 2 and the fixed ones 3 and 4, so the bold run is written with
// Font 2.
QVector<PsdValue> CPsdDocumentWriter::collectTextFonts(const QVariantList &fragments)
{
    QStringList families;
    QStringList joined;
    for (const QVariant &paragraph : fragments)
        for (const QVariant &item : paragraph.toList()) {
            const QVariantMap run = item.toMap();
            // characterProperties skips the font lookup for such a run as well, so it needs no
            // entry.
            if (!run.contains(QStringLiteral("font_family")))
                continue;
            const QString family = run.value(QStringLiteral("font_family")).toString();
            if (!families.contains(family))
                families << family;
            // A run with a face looks its entry up by the joined name: it gets one of its own.
            const QString name = runFontName(run);
            if (name != family && !joined.contains(name))
                joined << name;
        }
    QVector<PsdValue> fonts;
    for (const QString &family : qAsConst(families))
        fonts << fontEntry(family, 2, 3);
    // A joined name can equal another run's family name. The lookup stops at the first match, so a
    // second entry of that name could not be reached.
    for (const QString &name : qAsConst(joined))
        if (!families.contains(name))
            fonts << fontEntry(name, 2, 3);
    // Appended after the text's own fonts, these two leave the earlier positions as they are. They
    // also keep the list from being empty when no run names a family.
    fonts << fontEntry(QStringLiteral("AdobeInvisFont"), 0, 0);
    fonts << fontEntry(QStringLiteral("AdobeHeitiStd-Regular"), 2, 3);
    return fonts;
}

// Writes the fonts under their abbreviated names into both resource dictionaries. Order and number
// of the entries stay as passed in, so the indices already written into the runs, or still to be
// written, remain valid.
void CPsdDocumentWriter::fillTextResources(PSDTextData &data, QVector<PsdValue> fonts)
{
    PsdValue fontSet = PsdValue::list();
    for (PsdValue &entry : fonts) {
        const QString family = entry.value(QStringLiteral("Name")).toString();
        const QString abbr = CFontDatabase::instance()->abbrFamily(family);
        // Without an abbreviation the name stays as it was. For an entry with a style, the lookup
        // gets the joined name, not the family alone.
        entry.set(QStringLiteral("Name"), PsdValue::text(abbr.isEmpty() ? family : abbr));
        fontSet.append(entry);
    }
    fillResources(data.resourceDict, fontSet);
    fillResources(data.documentResources, fontSet);
}

// Fills the engine dictionary and the plain text of one text layer. The marks are written into the
// caller's fragments, so a second call with the same list would add them again. data.antiAlias has
// to be set beforehand, as the anti-aliasing code is derived from it.
void CPsdDocumentWriter::fillTextEngineData(PSDTextData &data, const QVariantList &blocks, QVariantList &fragments,
                                        const QVector<PsdValue> &fonts, int orientation, bool box, int resolution,
                                        const QRectF &boxRect)
{
    // Every paragraph but the last ends with a mark in its last run.
    for (int i = 0; i + 1 < fragments.size(); ++i) {
        // toList and toMap return copies, so the changed run has to be put back into the list and
        // the list back into the fragments. This comes before the fill calls because both count
        // their lengths from the marked content: "Ab" and "cd" become "Ab\r" and "cd".
        QVariantList runs = fragments.at(i).toList();
        if (runs.isEmpty())
            continue;
        QVariantMap last = runs.last().toMap();
        if (!last.contains(QStringLiteral("content")))
            continue;
        last.insert(QStringLiteral("content"), last.value(QStringLiteral("content")).toString() + kParagraphMark);
        runs.last() = last;
        fragments[i] = runs;
    }
    // The factor from points to pixels, shared by paragraph lengths and character sizes. At a
    // resolution of 144, with 72 points to the inch, it is 2.0, and a 12 point font is written as
    // 24.
    const double toPixels = resolution / kPointsPerInch;
    PsdValue &engine = data.engineDict;
    engine.set(QStringLiteral("AntiAlias"), integer(antiAliasOf(data.antiAlias)));
    engine.set(QStringLiteral("GridInfo"), gridInfo());
    fillParagraphRun(engine, blocks, fragments, toPixels);
    fillRenderedShapes(engine, orientation, box, boxRect);
    const QString whole = fillStyleRun(engine, fragments, fonts, toPixels);
    PsdValue editor = PsdValue::object();
    editor.set(QStringLiteral("Text"), PsdValue::text(whole));
    engine.set(QStringLiteral("Editor"), editor);
    // The same string goes to the Editor entry and to the layer's text, marks between paragraphs
    // included, so the run lengths fit both.
    data.text = whole;
}
