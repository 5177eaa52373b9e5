/*
 * Converts a text layer's type tool block to and from PSDTextData, and turns its engine dictionary
 * into a list of formatted runs. read() takes the parts in stored order: transform, text
 * descriptor with the engine data inside, warp descriptor and an optional rectangle; write() gives
 * them out in the same order. runList() works on the dictionaries already read, cuts the text
 * where a paragraph or style run ends and fills a map for each piece. Run lengths count a final
 * paragraph mark that read() takes off, so positions are measured against the text's size plus
 * one.
 */
#include "PsdTextCodec.h"
#include "PsdBytes.h"

#include "CFontDatabase.h"
#include "PsdDescriptor.h"
#include "PsdEngineData.h"
#include "PsdFormat.h"
#include "PsdStream.h"

#include <QColor>
#include <QStringList>
#include <QtEndian>

#include <cmath>

namespace {

using PsdFormat::kDescriptorVersion;
using PsdFormat::kNoSet;
using PsdFormat::kPercent;
using PsdFormat::kPointsPerInch;

// read() refuses other versions and write() puts out these same numbers, so a change here alters
// both what is accepted and what is produced.
constexpr int kTypeToolVersion = 1;
constexpr int kTextVersion = 50;
constexpr int kWarpVersion = 1;
// Each run becomes a map of some thirty keys: far more runs than any text has is a block built
// to exhaust memory.
constexpr int kMaxRuns = 1 << 16;
const QChar kParagraphMark = QLatin1Char('\r');

// Warp styles in the format's order; the index is the program's number.
const char *const kWarpStyles[] = {"warpNone",       "warpArc",       "warpArcLower", "warpArcUpper",
                                   "warpArch",       "warpBulge",     "warpShellLower", "warpShellUpper",
                                   "warpFlag",       "warpWave",      "warpFish",     "warpRise",
                                   "warpFisheye",    "warpInflate",   "warpSqueeze",  "warpTwist"};
// Follows the array, and bounds both the search in read() and the index in write().
constexpr int kWarpStyleCount = int(sizeof kWarpStyles / sizeof kWarpStyles[0]);

using PsdBytes::put16;
using PsdBytes::put32;
using PsdBytes::putDouble;

PSDTextBounds boundsOf(const PsdValue &v)
{
    PSDTextBounds b;
    b.left = v.value(QStringLiteral("Left")).toDouble();
    // Keys have four characters, so the blank belongs to the name.
    b.top = v.value(QStringLiteral("Top ")).toDouble();
    b.right = v.value(QStringLiteral("Rght")).toDouble();
    b.bottom = v.value(QStringLiteral("Btom")).toDouble();
    return b;
}

PsdValue boundsValue(const QString &classId, const PSDTextBounds &b)
{
    PsdValue v = PsdValue::object(classId);
    v.set(QStringLiteral("Left"), PsdValue::unitNumber(QStringLiteral("#Pnt"), b.left));
    v.set(QStringLiteral("Top "), PsdValue::unitNumber(QStringLiteral("#Pnt"), b.top));
    v.set(QStringLiteral("Rght"), PsdValue::unitNumber(QStringLiteral("#Pnt"), b.right));
    v.set(QStringLiteral("Btom"), PsdValue::unitNumber(QStringLiteral("#Pnt"), b.bottom));
    return v;
}

QString withoutFinalMark(QString text)
{
    // Takes off one mark at most: a text that ends with two keeps the first.
    if (text.endsWith(kParagraphMark))
        text.chop(1);
    return text;
}

// Style values: the run's own, else the normal style sheet's.
class StyleLookup
{
public:
    StyleLookup(const PsdValue &run, const PsdValue &normal) : m_run(run), m_normal(normal) {}
    PsdValue operator()(const char *key) const
    {
        const QString k = QString::fromLatin1(key);
        // Presence decides, not the value: a run that sets a key to false overrides a normal style
        // sheet that sets it to true.
        return m_run.contains(k) ? m_run.value(k) : m_normal.value(k);
    }
    // Tells a key set in neither place from one set to zero, for the defaults in styleKeys() that
    // are not zero, such as the size of 12.
    bool has(const char *key) const
    {
        const QString k = QString::fromLatin1(key);
        return m_run.contains(k) || m_normal.contains(k);
    }

private:
    PsdValue m_run;
    PsdValue m_normal;
};

int alignmentOf(int justification, bool vertical)
{
    // Indexed by justification, 0 to 6; entries 3 to 5 are the same in both tables. Justification
    // 2 gives 4 for horizontal text and 128 for vertical, and a number out of range is treated as
    // 0.
    static const int horizontal[] = {1, 2, 4, 512, 2048, 1024, 8};
    static const int upright[] = {32, 64, 128, 512, 2048, 1024, 256};
    if (justification < 0 || justification > 6)
        return vertical ? upright[0] : horizontal[0];
    return vertical ? upright[justification] : horizontal[justification];
}

QString argbText(const PsdValue &colour)
{
    const PsdValue values = colour.value(QStringLiteral("Values"));
    if (values.size() < 4)
        return QString();
    // Alpha comes first in the list but last in QColor's arguments. Values of 1, 1, 0.5 and 0
    // become 255, 255, 128 and 0, thus #FFFF8000. Clamping keeps values outside 0 to 1 valid for
    // QColor.
    auto channel = [&](int i) { return qBound(0, int(std::lround(values.item(i).toDouble() * 255.0)), 255); };
    return QColor(channel(1), channel(2), channel(3), channel(0)).name(QColor::HexArgb).toUpper();
}

void paragraphKeys(QVariantMap &run, const PsdValue &props, double scale, bool vertical)
{
    // Lengths are converted with the caller's scale, which runList() derives from the resolution.
    auto length = [&](const char *key, const char *target) {
        run.insert(QString::fromLatin1(target), props.value(QString::fromLatin1(key)).toDouble() * scale);
    };
    // The text object's two space keys hold the opposite spaces.
    length("SpaceBefore", "paragraph_after_space");
    length("SpaceAfter", "paragraph_before_space");
    length("FirstLineIndent", "paragraph_first_indent");
    length("StartIndent", "paragraph_left_indent");
    length("EndIndent", "paragraph_right_indent");
    run.insert(QStringLiteral("textalignment"), alignmentOf(props.value(QStringLiteral("Justification")).toInt(), vertical));
    // A missing key counts as switched on.
    run.insert(QStringLiteral("text_ligature"),
               props.contains(QStringLiteral("AutoHyphenate")) ? props.value(QStringLiteral("AutoHyphenate")).toBool() : true);
    const PsdValue kinsoku = props.value(QStringLiteral("Kinsoku"));
    const int k = kinsoku.isNull() ? kNoSet : kinsoku.toInt();
    // Set 1 stays 1 and set 0 becomes 2; any other number gives 0.
    run.insert(QStringLiteral("paragraph_head_tail_punctuation"), k == 1 ? 1 : k == 0 ? 2 : 0);
    const PsdValue mojikumi = props.value(QStringLiteral("Mojikumi"));
    const int m = mojikumi.isNull() ? kNoSet : mojikumi.toInt();
    // Moved up by one, so that 0 can stand for no set: set 0 becomes 1 and set 3 becomes 4, while
    // a missing or negative one gives 0.
    run.insert(QStringLiteral("paragraph_punctuation_extra"), m == kNoSet || m < 0 ? 0 : m + 1);
}

void styleKeys(QVariantMap &run, const StyleLookup &style, const PsdValue &fontSet, double scale)
{
    run.insert(QStringLiteral("font_pointsize"), (style.has("FontSize") ? style("FontSize").toDouble() : 12.0) * scale);
    const bool autoLeading = style.has("AutoLeading") ? style("AutoLeading").toBool() : true;
    // A spacing of 0 stands for automatic leading, which also applies when the key is missing. The
    // stored leading counts only if the automatic one is switched off.
    run.insert(QStringLiteral("font_rowspacing"), autoLeading ? 0.0 : style("Leading").toDouble() * scale);
    run.insert(QStringLiteral("baseline_offset"), style("BaselineShift").toDouble() * scale);
    // Kerning and tracking are passed on as they are, without the scale used for lengths.
    run.insert(QStringLiteral("font_letterspacing"), style("Kerning").toDouble());
    run.insert(QStringLiteral("selected_letterspacing"), style("Tracking").toDouble());
    // Stored as a fraction, with 1.0 as the default, and multiplied by kPercent for the run.
    run.insert(QStringLiteral("horizontal_scaled"), (style.has("HorizontalScale") ? style("HorizontalScale").toDouble() : 1.0) * kPercent);
    run.insert(QStringLiteral("vertical_scaled"), (style.has("VerticalScale") ? style("VerticalScale").toDouble() : 1.0) * kPercent);
    run.insert(QStringLiteral("font_bold"), style("FauxBold").toBool());
    run.insert(QStringLiteral("font_italic"), style("FauxItalic").toBool());
    run.insert(QStringLiteral("font_strikeout"), style("Strikethrough").toBool());
    run.insert(QStringLiteral("font_underline"), style("Underline").toBool());
    // One number sets both flags, so a run is never superscript and subscript at once.
    const int baseline = style("FontBaseline").toInt();
    run.insert(QStringLiteral("text_superscript"), baseline == 1);
    run.insert(QStringLiteral("text_subscript"), baseline == 2);
    run.insert(QStringLiteral("text_upper"), style("FontCaps").toInt() == 2);
    const PsdValue fill = style("FillColor");
    // Without a fill colour the key is left out, so the map's reader can tell that none was given.
    if (!fill.isNull())
        run.insert(QStringLiteral("pen_color"), argbText(fill));
    // The style holds an index into the font set, not a name. If no name is found there, the map
    // gets neither a family nor a style.
    const int font = style("Font").toInt();
    const QString name = fontSet.item(font).value(QStringLiteral("Name")).toString();
    if (!name.isEmpty()) {
        QString family, faceStyle;
        PsdTextCodec::splitFontName(name, &family, &faceStyle);
        run.insert(QStringLiteral("font_family"), family);
        run.insert(QStringLiteral("font_style"), faceStyle);
    }
}

QVector<int> lengths(const PsdValue &list)
{
    QVector<int> out;
    // Clamped before the cast, so that a negative length counts as 0 and cannot move a run's end
    // backwards.
    for (const PsdValue &v : list.items())
        out << int(qBound<qint64>(0, v.toInteger(), INT_MAX));
    return out;
}

} // namespace

// Asks the font database first and splits the name by hand only if that fails. Both results are
// written without a test, so neither pointer may be null.
void PsdTextCodec::splitFontName(const QString &name, QString *family, QString *style)
{
    QString f = name, s;
    CFontDatabase *fonts = CFontDatabase::instance();
    if (!fonts->familyFromPostScript(name, &f, &s)) {
        // Set again, so that nothing the failed lookup left in them counts.
        f = name;
        s.clear();
        const int dash = name.lastIndexOf(QLatin1Char('-'));
        // Split at the last hyphen, and only if the part before it is a known family: Foo-Bar-Bold
        // gives Foo-Bar and Bold. Otherwise the whole name stays the family with no style. A
        // hyphen in first place is passed over, as it would leave no family.
        if (dash > 0 && fonts->hasFamily(name.left(dash))) {
            f = name.left(dash);
            s = name.mid(dash + 1);
        }
    }
    static const QStringList plain = {QStringLiteral("Regular"), QStringLiteral("Book"), QStringLiteral("Normal"),
                                      QStringLiteral("Roman")};
    // These names, in any letter case, mean the plain face, which is given as an empty style.
    if (plain.contains(s, Qt::CaseInsensitive))
        s.clear();
    *family = f;
    *style = s;
}

bool PsdTextCodec::read(PsdStream &s, PSDTextData &text)
{
    // If the stream ends too early, u16() has already recorded that, and fail() keeps the first
    // sentence instead of this one.
    if (s.u16() != kTypeToolVersion)
        return s.fail(QStringLiteral("Type tool version is not 1"));
    for (double &t : text.transform) {
        t = s.f64();
        if (!std::isfinite(t))
            return s.fail(QStringLiteral("Type tool transform is not finite"));
    }
    // The || operator fixes the order of the two reads, which has to be the stored one.
    if (s.u16() != kTextVersion || s.u32() != kDescriptorVersion)
        return s.fail(QStringLiteral("Text descriptor version is unknown"));
    const PsdValue d = PsdDescriptor::read(s);
    if (!s.ok())
        return false;
    text.text = withoutFinalMark(d.value(QStringLiteral("Txt ")).toString());
    // Orientation and smoothing keep what the caller's structure holds if the descriptor lacks
    // them; the bounds are assigned in either case.
    if (d.contains(QStringLiteral("Ornt")))
        text.orientation = d.value(QStringLiteral("Ornt")).toString();
    if (d.contains(QStringLiteral("AntA")))
        text.antiAlias = d.value(QStringLiteral("AntA")).toString();
    text.bounds = boundsOf(d.value(QStringLiteral("bounds")));
    text.boundingBox = boundsOf(d.value(QStringLiteral("boundingBox")));
    const PsdValue engine = d.value(QStringLiteral("EngineData"));
    // Without engine data the dictionaries are left as they were, and runList() can still work
    // from the plain text.
    if (!engine.bytes().isEmpty()) {
        QString error;
        const PsdValue top = PsdEngineData::read(engine.bytes(), &error);
        if (!error.isEmpty())
            return s.fail(error);
        text.engineDict = top.value(QStringLiteral("EngineDict"));
        // Both kinds are added up because runList() cuts at the ends of both, so the maps it
        // builds grow with the sum. The test comes before any of them is built.
        const int runs = text.engineDict.at(QStringLiteral("StyleRun/RunLengthArray")).size()
                         + text.engineDict.at(QStringLiteral("ParagraphRun/RunLengthArray")).size();
        if (runs > kMaxRuns)
            return s.fail(QStringLiteral("Text of %1 runs").arg(runs));
        text.resourceDict = top.value(QStringLiteral("ResourceDict"));
        text.documentResources = top.value(QStringLiteral("DocumentResources"));
        const PsdValue editorText = text.engineDict.at(QStringLiteral("Editor/Text"));
        // The mark is taken off here too, as runList() prefers this text and adds one for the mark
        // in its own sums.
        if (editorText.type() == PsdValue::String)
            text.engineDict[QStringLiteral("Editor")].set(QStringLiteral("Text"), PsdValue::text(withoutFinalMark(editorText.toString())));
    }
    if (s.u16() != kWarpVersion || s.u32() != kDescriptorVersion)
        return s.fail(QStringLiteral("Warp descriptor version is unknown"));
    const PsdValue warp = PsdDescriptor::read(s);
    if (!s.ok())
        return false;
    const QString style = warp.value(QStringLiteral("warpStyle")).toString();
    // A name not in the table leaves 0, which is warpNone.
    text.warp.style = 0;
    for (int i = 0; i < kWarpStyleCount; ++i) {
        if (style == QLatin1String(kWarpStyles[i]))
            text.warp.style = i;
    }
    text.warp.value = warp.value(QStringLiteral("warpValue")).toDouble();
    text.warp.perspective = warp.value(QStringLiteral("warpPerspective")).toDouble();
    text.warp.perspectiveOther = warp.value(QStringLiteral("warpPerspectiveOther")).toDouble();
    // Any value but Vrtc is taken as horizontal.
    text.warp.rotate = warp.value(QStringLiteral("warpRotate")).toString() == QLatin1String("Vrtc") ? 1 : 0;
    // The text rectangle; some writers leave it out.
    if (s.left() >= 32) {
        double edge[4];
        for (double &e : edge) {
            e = s.f64();
            // Keeps the casts to int below within range; casting a larger double is undefined.
            if (!std::isfinite(e) || std::fabs(e) > INT_MAX)
                return s.fail(QStringLiteral("Text rectangle is out of range"));
        }
        // The stored right and bottom edges lie just outside, while QRect's corner is its last
        // point: edges 10 and 110 give a right of 109 and a width of 100. Fractions are cut off
        // towards zero.
        text.textRect = QRect(QPoint(int(edge[0]), int(edge[1])), QPoint(int(edge[2]) - 1, int(edge[3]) - 1));
    }
    return s.ok();
}

QByteArray PsdTextCodec::write(const PSDTextData &text)
{
    // The engine's text and the layer's are both made from this one string, so that they agree in
    // the block. The plain text counts only if the dictionary has none.
    QString whole = text.engineDict.at(QStringLiteral("Editor/Text")).toString();
    if (whole.isEmpty())
        whole = text.text;
    if (!whole.endsWith(kParagraphMark))
        whole += kParagraphMark;
    PsdValue engine = text.engineDict;
    engine[QStringLiteral("Editor")].set(QStringLiteral("Text"), PsdValue::text(whole));
    PsdValue top = PsdValue::object();
    top.set(QStringLiteral("EngineDict"), engine);
    top.set(QStringLiteral("ResourceDict"), text.resourceDict);
    top.set(QStringLiteral("DocumentResources"), text.documentResources);

    PsdValue d = PsdValue::object(QStringLiteral("TxLr"));
    // The engine's text ends with a paragraph mark; the layer's own text does not.
    d.set(QStringLiteral("Txt "), PsdValue::text(withoutFinalMark(whole)));
    d.set(QStringLiteral("textGridding"), PsdValue::enumerated(QStringLiteral("textGridding"), QStringLiteral("None")));
    d.set(QStringLiteral("Ornt"), PsdValue::enumerated(QStringLiteral("Ornt"), text.orientation));
    d.set(QStringLiteral("AntA"), PsdValue::enumerated(QStringLiteral("Annt"), text.antiAlias));
    d.set(QStringLiteral("bounds"), boundsValue(QStringLiteral("bounds"), text.bounds));
    d.set(QStringLiteral("boundingBox"), boundsValue(QStringLiteral("boundingBox"), text.boundingBox));
    d.set(QStringLiteral("TextIndex"), PsdValue::integer(0));
    // The engine dictionaries are packed into bytes first and go into the descriptor as one raw
    // value, which read() unpacks in the same two steps.
    d.set(QStringLiteral("EngineData"), PsdValue::raw(PsdEngineData::write(top), PsdValue::Raw, QStringLiteral("tdta")));

    PsdValue warp = PsdValue::object(QStringLiteral("warp"));
    // Clamped so that it cannot index past the table: 99 becomes 15, the last style.
    const int style = qBound(0, text.warp.style, kWarpStyleCount - 1);
    warp.set(QStringLiteral("warpStyle"), PsdValue::enumerated(QStringLiteral("warpStyle"), QString::fromLatin1(kWarpStyles[style])));
    warp.set(QStringLiteral("warpValue"), PsdValue::number(text.warp.value));
    warp.set(QStringLiteral("warpPerspective"), PsdValue::number(text.warp.perspective));
    warp.set(QStringLiteral("warpPerspectiveOther"), PsdValue::number(text.warp.perspectiveOther));
    warp.set(QStringLiteral("warpRotate"),
             PsdValue::enumerated(QStringLiteral("Ornt"), text.warp.rotate ? QStringLiteral("Vrtc") : QStringLiteral("Hrzn")));

    QByteArray b;
    // The order from here on must match the reads in read(), since nothing in the bytes names the
    // parts.
    put16(b, kTypeToolVersion);
    for (double t : text.transform)
        putDouble(b, t);
    put16(b, kTextVersion);
    put32(b, kDescriptorVersion);
    b += PsdDescriptor::write(d);
    put16(b, kWarpVersion);
    put32(b, kDescriptorVersion);
    b += PsdDescriptor::write(warp);
    const QRect r = text.textRect;
    putDouble(b, r.left());
    putDouble(b, r.top());
    // Left plus width is the outer edge again: a left of 10 and a width of 100 write 110. QRect's
    // own right() would give 109.
    putDouble(b, r.left() + r.width());
    putDouble(b, r.top() + r.height());
    return b;
}

QVector<QVariantMap> PsdTextCodec::runList(const PSDTextData &text, double dpi)
{
    QVector<QVariantMap> runs;
    QString whole = text.engineDict.at(QStringLiteral("Editor/Text")).toString();
    if (whole.isEmpty())
        whole = text.text;
    if (whole.isEmpty())
        return runs;
    // A resolution of zero or less leaves lengths unscaled. At twice kPointsPerInch the scale is
    // 0.5, and a size of 24 becomes 12.
    const double scale = kPointsPerInch / (dpi > 0 ? dpi : kPointsPerInch);
    const bool vertical = text.isVertical();
    // The layer's own font set comes first; the one in the document resources stands in if it is
    // missing. Font indices are looked up in the chosen set.
    const PsdValue fontSet = text.resourceDict.value(QStringLiteral("FontSet")).isNull()
                                 ? text.documentResources.value(QStringLiteral("FontSet"))
                                 : text.resourceDict.value(QStringLiteral("FontSet"));
    const PsdValue sheets = text.resourceDict.value(QStringLiteral("StyleSheetSet"));
    const PsdValue normal = sheets.item(text.resourceDict.value(QStringLiteral("TheNormalStyleSheet")).toInt())
                                .value(QStringLiteral("StyleSheetData"));

    const PsdValue paragraphRuns = text.engineDict.at(QStringLiteral("ParagraphRun/RunArray"));
    const QVector<int> paragraphLengths = lengths(text.engineDict.at(QStringLiteral("ParagraphRun/RunLengthArray")));
    const PsdValue styleRuns = text.engineDict.at(QStringLiteral("StyleRun/RunArray"));
    QVector<int> styleLengths = lengths(text.engineDict.at(QStringLiteral("StyleRun/RunLengthArray")));
    // Without lengths, one style run covers the text and its final mark.
    if (styleLengths.isEmpty())
        styleLengths << whole.size() + 1;

    // Paragraph ends as positions in the text; the lengths count the final mark too.
    QVector<qint64> paragraphEnds;
    // Lengths of 3 and 3 for a text of 5 units, one mark inside, give the ends 3 and 6.
    qint64 end = 0;
    for (int length : paragraphLengths) {
        end += length;
        paragraphEnds << end;
    }
    // The last end must lie past the text, or the loop below could stop moving forward. If only
    // the length 3 were given for those 5 units, 6 would be added.
    if (paragraphEnds.isEmpty() || paragraphEnds.last() < whole.size() + 1)
        paragraphEnds << whole.size() + 1;

    int pos = 0;
    int paragraph = 0;
    int styleIndex = 0;
    qint64 styleEnd = styleLengths.value(0);
    while (pos < whole.size()) {
        // A loop and not a single step, so that runs of length 0 are passed over. Stopping at the
        // last entry keeps the index valid.
        while (paragraph < paragraphEnds.size() - 1 && pos >= paragraphEnds.at(paragraph))
            ++paragraph;
        while (styleIndex < styleLengths.size() - 1 && pos >= styleEnd)
            styleEnd += styleLengths.at(++styleIndex);
        // Text past the last style length belongs to the last run.
        const qint64 styleLimit = pos >= styleEnd ? whole.size() : styleEnd;
        // The cut always lies beyond pos, which ends the loop. For ab, a mark and cd, with
        // paragraph lengths 3 and 3 and style lengths 1 and 5, the cuts are 1, 3 and 5: a and b in
        // paragraph 0, cd in paragraph 1.
        const int cut = int(qMin(qMin(paragraphEnds.at(paragraph), styleLimit), qint64(whole.size())));
        QString piece = whole.mid(pos, cut - pos);
        pos = cut;
        // Taken out after pos has moved on, because the run lengths count the marks.
        piece.remove(kParagraphMark);
        QVariantMap run;
        run.insert(QStringLiteral("paragraphListId"), paragraph);
        paragraphKeys(run, paragraphRuns.item(paragraph).at(QStringLiteral("ParagraphSheet/Properties")), scale, vertical);
        styleKeys(run, StyleLookup(styleRuns.item(styleIndex).at(QStringLiteral("StyleSheet/StyleSheetData")), normal), fontSet, scale);
        run.insert(QStringLiteral("text"), piece);
        // An empty piece is kept only if its paragraph has no run yet, so a blank line still
        // appears in the list. A mark with a style run of its own behind other text adds nothing.
        if (!piece.isEmpty() || runs.isEmpty() || runs.last().value(QStringLiteral("paragraphListId")).toInt() != paragraph)
            runs << run;
    }
    return runs;
}
