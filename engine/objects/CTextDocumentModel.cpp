/*
 * Translates between the JSON form of a text and a QTextDocument, and restyles parts of such a
 * document. For each run and paragraph, read() stores the raw key map as a custom property of the
 * Qt format, then drawRun() or drawParagraph() turns the keys Qt can show into real format
 * settings. write() goes back from those maps and not from the drawn settings. Code that restyles
 * the text must therefore change the map and redraw from it, as applyToCursor() does; a change to
 * the drawn format alone would be gone after the next write.
 */
#include "CTextDocumentModel.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPaintDevice>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Every key a run or paragraph had, so the ones not drawn come back unchanged.
constexpr int kRunKeysProperty = QTextFormat::UserProperty + 1;
constexpr int kParagraphKeysProperty = QTextFormat::UserProperty + 2;
constexpr double kPointsPerInch = 72.0;
constexpr double kDefaultPointSize = 20.0;
// Limits the drawing only: a stored size of 2000 stays in the map while the run is drawn at 1296.
constexpr double kMaxPointSize = 1296.0;

const QStringList &runKeyNames()
{
    // font_rowspacing, baseline_offset and vertical_scaled are accepted and stored, but drawRun()
    // draws nothing for them; the row spacing takes effect through drawParagraph().
    // applyToCursor() ignores a key that is neither here nor in the paragraph list.
    static const QStringList names{"font_rowspacing",  "baseline_offset",     "font_bold",
                                   "font_family",      "font_italic",         "font_letterspacing",
                                   "font_pointsize",   "font_strikeout",      "font_style",
                                   "font_underline",   "horizontal_scaled",   "pen_color",
                                   "selected_letterspacing", "text_subscript", "text_superscript",
                                   "text_upper",       "vertical_scaled"};
    return names;
}

const QStringList &paragraphKeyNames()
{
    static const QStringList names{"paragraph_after_space",  "paragraph_before_space",
                                   "paragraph_first_indent", "paragraph_left_indent",
                                   "paragraph_right_indent", "textalignment",
                                   "text_ligature",          "paragraph_head_tail_punctuation",
                                   "paragraph_punctuation_extra"};
    return names;
}

// Reduces the flags to one horizontal choice; the first match wins, in the order right, centre,
// justify. Qt::AlignCenter (0x84) holds both centre bits and gives centre, while 0, as from a
// missing key, gives left.
Qt::Alignment alignmentOf(int flags)
{
    // Vertical text sends the vertical flags for the same four choices.
    if (flags & Qt::AlignRight || flags & Qt::AlignBottom)
        return Qt::AlignRight;
    if (flags & Qt::AlignHCenter || flags & Qt::AlignVCenter)
        return Qt::AlignHCenter;
    if (flags & Qt::AlignJustify || flags & Qt::AlignBaseline)
        return Qt::AlignJustify;
    return Qt::AlignLeft;
}

// Pixels per point: 300 dpi gives 300 / 72 = 4.17, 72 dpi gives 1. A null document or a layout
// without a paint device counts as 300 dpi.
double pointPixelsOf(const QTextDocument *doc)
{
    const QPaintDevice *device = doc ? doc->documentLayout()->paintDevice() : nullptr;
    return (device ? device->logicalDpiY() : 300) / kPointsPerInch;
}

// Drawn values of the keys; the others stay in the stored map only.
void drawRun(const QVariantMap &keys, QTextCharFormat &fmt, double pointPx)
{
    // A missing size becomes 20; a zero or negative one leaves the size already in fmt alone.
    const double points = qMin(keys.value(QStringLiteral("font_pointsize"), kDefaultPointSize).toDouble(), kMaxPointSize);
    if (points > 0)
        fmt.setFontPointSize(points);
    if (keys.contains(QStringLiteral("font_family")) && !keys.value(QStringLiteral("font_family")).toString().isEmpty())
        fmt.setFontFamily(keys.value(QStringLiteral("font_family")).toString());
    fmt.setFontStyleName(keys.value(QStringLiteral("font_style")).toString());
    fmt.setFontWeight(keys.value(QStringLiteral("font_bold")).toBool() ? QFont::Bold : QFont::Normal);
    fmt.setFontItalic(keys.value(QStringLiteral("font_italic")).toBool());
    fmt.setFontUnderline(keys.value(QStringLiteral("font_underline")).toBool());
    fmt.setFontStrikeOut(keys.value(QStringLiteral("font_strikeout")).toBool());
    fmt.setFontCapitalization(keys.value(QStringLiteral("text_upper")).toBool() ? QFont::AllUppercase
                                                                               : QFont::MixedCase);
    // Superscript wins when both keys are set. The last branch is needed because fmt may come from
    // an existing run that was raised or lowered before.
    if (keys.value(QStringLiteral("text_superscript")).toBool())
        fmt.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (keys.value(QStringLiteral("text_subscript")).toBool())
        fmt.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else
        fmt.setVerticalAlignment(QTextCharFormat::AlignNormal);
    const QColor color(keys.value(QStringLiteral("pen_color")).toString());
    fmt.setForeground(color.isValid() ? color : QColor(Qt::black));
    const int stretch = keys.value(QStringLiteral("horizontal_scaled"), 100).toInt();
    fmt.setFontStretch(stretch > 0 ? qBound(1, stretch, 4000) : 100);
    // Percent of the natural spacing (0 is the natural one) plus tracking in 1/1000 em.
    int percent = keys.value(QStringLiteral("font_letterspacing")).toInt();
    if (percent <= 0)
        percent = 100;
    // The em in pixels: 20 pt at 300 dpi is 83.3, so a tracking of 100 adds 8.3 px per character.
    const double em = (points > 0 ? points : kDefaultPointSize) * pointPx;
    const double tracking = keys.value(QStringLiteral("selected_letterspacing")).toDouble() / 1000.0 * em;
    // A format holds one spacing type, so beside a tracking the percentage has to become pixels
    // too, counted against half an em: 120 percent gives 0.2 * 83.3 * 0.5 = 8.3 px on top of the
    // tracking.
    if (tracking != 0.0) {
        fmt.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        fmt.setFontLetterSpacing(tracking + (percent - 100) / 100.0 * em * 0.5);
    } else {
        fmt.setFontLetterSpacingType(QFont::PercentageSpacing);
        fmt.setFontLetterSpacing(percent);
    }
}

// Points come in and pixels are set, so this has to run again when the resolution changes. Each
// setting is written on each call, and a key left out falls back to zero, left alignment or single
// line height. Callers must pass the full map, not just the changed keys.
void drawParagraph(const QVariantMap &keys, QTextBlockFormat &fmt, double pointPx)
{
    fmt.setAlignment(alignmentOf(keys.value(QStringLiteral("textalignment")).toInt()));
    // The two space keys are named the other way round from what they hold.
    fmt.setTopMargin(keys.value(QStringLiteral("paragraph_after_space")).toDouble() * pointPx);
    fmt.setBottomMargin(keys.value(QStringLiteral("paragraph_before_space")).toDouble() * pointPx);
    fmt.setLeftMargin(keys.value(QStringLiteral("paragraph_left_indent")).toDouble() * pointPx);
    fmt.setRightMargin(keys.value(QStringLiteral("paragraph_right_indent")).toDouble() * pointPx);
    fmt.setTextIndent(keys.value(QStringLiteral("paragraph_first_indent")).toDouble() * pointPx);
    // A positive row spacing is an exact line height: 24 pt at 300 dpi makes lines of 100 px,
    // whatever the font size.
    const double rows = keys.value(QStringLiteral("font_rowspacing")).toDouble();
    if (rows > 0)
        fmt.setLineHeight(rows * pointPx, QTextBlockFormat::FixedHeight);
    else
        fmt.setLineHeight(100, QTextBlockFormat::SingleHeight);
}

} // namespace

double CTextDocumentModel::pointPixels(const QTextDocument *doc) { return pointPixelsOf(doc); }

bool CTextDocumentModel::isRunKey(const QString &key) { return runKeyNames().contains(key); }
bool CTextDocumentModel::isParagraphKey(const QString &key) { return paragraphKeyNames().contains(key); }

QVariantMap CTextDocumentModel::runKeys(const QTextCharFormat &fmt)
{
    return fmt.property(kRunKeysProperty).toMap();
}

QVariantMap CTextDocumentModel::paragraphKeys(const QTextBlockFormat &fmt)
{
    return fmt.property(kParagraphKeysProperty).toMap();
}

// Rebuilds the document paragraph by paragraph: entry i of "fragment" holds the runs, entry i of
// "block" the paragraph's keys. The fragment array decides how many paragraphs there are, and a
// missing block entry reads as an empty map. On success topLevel, if given, receives the whole
// root object.
bool CTextDocumentModel::read(const QByteArray &json, QTextDocument *doc, QJsonObject *topLevel)
{
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !parsed.isObject())
        return false;
    const QJsonObject root = parsed.object();
    if (!root.value(QStringLiteral("fragment")).isArray())
        return false;
    const QJsonArray blocks = root.value(QStringLiteral("block")).toArray();
    const QJsonArray fragments = root.value(QStringLiteral("fragment")).toArray();
    const double pointPx = pointPixelsOf(doc);

    doc->clear();
    QTextCursor cursor(doc);
    for (int i = 0; i < fragments.size(); ++i) {
        QVariantMap paragraph = blocks.at(i).toObject().toVariantMap();
        // The line spacing is a run key the paragraph draws.
        const QJsonArray runs = fragments.at(i).toArray();
        // The borrowed value goes into the drawing copy only. The map stored below comes straight
        // from the block entry, so write() does not add a key that was not there.
        if (!runs.isEmpty() && !paragraph.contains(QStringLiteral("font_rowspacing")))
            paragraph.insert(QStringLiteral("font_rowspacing"),
                             runs.at(0).toObject().value(QStringLiteral("font_rowspacing")).toVariant());
        QTextBlockFormat blockFormat;
        blockFormat.setProperty(kParagraphKeysProperty, blocks.at(i).toObject().toVariantMap());
        drawParagraph(paragraph, blockFormat, pointPx);
        // A cleared document still has one paragraph, which the first entry takes over; inserting
        // a block here as well would leave an empty line on top.
        if (i == 0)
            cursor.setBlockFormat(blockFormat);
        else
            cursor.insertBlock(blockFormat);
        for (const QJsonValue &value : runs) {
            QVariantMap run = value.toObject().toVariantMap();
            // Taken out so that the text is not kept in the key map too; write() adds it back from
            // the document, which may have been edited since.
            const QString content = run.take(QStringLiteral("content")).toString();
            QTextCharFormat charFormat;
            charFormat.setProperty(kRunKeysProperty, run);
            drawRun(run, charFormat, pointPx);
            if (i > 0 && value == runs.first())
                cursor.setBlockCharFormat(charFormat);
            cursor.insertText(content, charFormat);
            cursor.setCharFormat(charFormat);
        }
    }
    if (topLevel)
        *topLevel = root;
    return true;
}

// Collects the stored maps of each paragraph and its runs. Both arrays get one entry per
// paragraph, an empty run array where there is no text, so read() can pair them by index. The
// result starts as a copy of topLevel, whose "block" and "fragment" are replaced.
QJsonObject CTextDocumentModel::write(const QTextDocument *doc, const QJsonObject &topLevel)
{
    QJsonArray blocks, fragments;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        blocks.append(QJsonObject::fromVariantMap(paragraphKeys(block.blockFormat())));
        QJsonArray runs;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QJsonObject run = QJsonObject::fromVariantMap(runKeys(fragment.charFormat()));
            run.insert(QStringLiteral("content"), fragment.text());
            if (!run.contains(QStringLiteral("pen_color")))
                run.insert(QStringLiteral("pen_color"), QString());
            runs.append(run);
        }
        fragments.append(runs);
    }
    QJsonObject root = topLevel;
    root.insert(QStringLiteral("block"), blocks);
    root.insert(QStringLiteral("fragment"), fragments);
    return root;
}

// Merges the keys into the stored maps of the text they cover, then redraws from the merged maps,
// runs first and paragraphs after. It works on a copy of the cursor, so the whole-document
// selection made for a bare caret does not appear in the caller's cursor.
void CTextDocumentModel::applyToCursor(const QVariantMap &keys, QTextCursor &cursor)
{
    QVariantMap runPart, paragraphPart;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (isRunKey(it.key()))
            runPart.insert(it.key(), it.value());
        if (isParagraphKey(it.key()) || it.key() == QLatin1String("font_rowspacing"))
            paragraphPart.insert(it.key(), it.value());
    }
    QTextCursor range = cursor;
    if (!range.hasSelection()) {
        range.select(QTextCursor::Document);
    }
    const double pointPx = pointPixelsOf(range.document());
    QTextDocument *doc = range.document();
    const int start = range.selectionStart(), end = range.selectionEnd();
    if (!runPart.isEmpty()) {
        // Each fragment keeps its other keys; the given ones go over them.
        for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() <= end;
             block = block.next()) {
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Only the overlap is restyled: a selection from 3 to 8 over a fragment at 5 with
                // length 10 changes 5 to 8.
                const int from = qMax(start, fragment.position());
                const int to = qMin(end, fragment.position() + fragment.length());
                if (from >= to)
                    continue;
                QTextCharFormat fmt = fragment.charFormat();
                QVariantMap all = runKeys(fmt);
                for (auto k = runPart.begin(); k != runPart.end(); ++k)
                    all.insert(k.key(), k.value());
                fmt.setProperty(kRunKeysProperty, all);
                drawRun(all, fmt, pointPx);
                QTextCursor part(doc);
                part.setPosition(from);
                part.setPosition(to, QTextCursor::KeepAnchor);
                part.setCharFormat(fmt);
            }
            // An empty paragraph has no fragments, so the keys also go into the block's own
            // character format. This covers the whole paragraph even when the selection holds only
            // a part of it.
            QTextCharFormat blockChar = block.charFormat();
            QVariantMap all = runKeys(blockChar);
            for (auto k = runPart.begin(); k != runPart.end(); ++k)
                all.insert(k.key(), k.value());
            blockChar.setProperty(kRunKeysProperty, all);
            drawRun(all, blockChar, pointPx);
            QTextCursor at(block);
            at.setBlockCharFormat(blockChar);
        }
    }
    if (!paragraphPart.isEmpty()) {
        for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() <= end;
             block = block.next()) {
            QTextBlockFormat fmt = block.blockFormat();
            QVariantMap all = paragraphKeys(fmt);
            for (auto k = paragraphPart.begin(); k != paragraphPart.end(); ++k)
                if (k.key() != QLatin1String("font_rowspacing"))
                    all.insert(k.key(), k.value());
            fmt.setProperty(kParagraphKeysProperty, all);
            // drawParagraph() sets the line height on each call, so it needs a row spacing even
            // when only the alignment changes. A newly given value is used first, otherwise the
            // one among the block's character keys; neither enters the paragraph's stored map.
            QVariantMap drawn = all;
            drawn.insert(QStringLiteral("font_rowspacing"),
                         paragraphPart.value(QStringLiteral("font_rowspacing"),
                                             runKeys(block.charFormat()).value(QStringLiteral("font_rowspacing"))));
            drawParagraph(drawn, fmt, pointPx);
            QTextCursor at(block);
            at.setBlockFormat(fmt);
        }
    }
}
