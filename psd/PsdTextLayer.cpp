/*
 * Turns the styled runs of a layer's text into compact JSON and packs it with the layer's position
 * and bounds. The runs are walked once, in order: a change of paragraph id opens an entry in the
 * block array and a list of pieces in the fragment array, so both arrays have the same length and
 * match by index.
 */
#include "PsdTextLayer.h"

#include "psd/PsdRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

namespace {

const QStringList ParagraphKeys{
    QStringLiteral("paragraph_after_space"),  QStringLiteral("paragraph_before_space"),
    QStringLiteral("paragraph_first_indent"), QStringLiteral("paragraph_left_indent"),
    QStringLiteral("paragraph_right_indent"), QStringLiteral("textalignment"),
    QStringLiteral("text_ligature"),          QStringLiteral("paragraph_head_tail_punctuation"),
    QStringLiteral("paragraph_punctuation_extra"),
};

const QStringList RunKeys{
    QStringLiteral("font_rowspacing"),    QStringLiteral("baseline_offset"),  QStringLiteral("font_bold"),
    QStringLiteral("font_family"),        QStringLiteral("font_italic"),      QStringLiteral("font_letterspacing"),
    QStringLiteral("font_pointsize"),     QStringLiteral("font_strikeout"),   QStringLiteral("font_style"),
    QStringLiteral("font_underline"),     QStringLiteral("horizontal_scaled"), QStringLiteral("selected_letterspacing"),
    QStringLiteral("text_subscript"),     QStringLiteral("text_superscript"), QStringLiteral("text_upper"),
    QStringLiteral("vertical_scaled"),
};

const QString ParagraphIdKey = QStringLiteral("paragraphListId");
const QString PenColorKey = QStringLiteral("pen_color");

// A key the run lacks is left out of the object, not written as null.
QJsonObject pick(const QVariantMap &run, const QStringList &keys)
{
    QJsonObject object;
    for (const QString &key : keys) {
        const auto it = run.constFind(key);
        if (it != run.constEnd())
            object.insert(key, QJsonValue::fromVariant(it.value()));
    }
    return object;
}

} // namespace

QJsonObject buildTextLayerJson(const QVector<QVariantMap> &runs)
{
    QJsonArray blocks;
    QJsonArray fragments;
    QJsonArray current;
    // Without this flag a first run whose paragraph id is -1 would equal the start value of last
    // and get no block.
    bool first = true;
    int last = -1;
    for (const QVariantMap &run : runs) {
        // A run without an id reads as paragraph 0.
        const int paragraph = run.value(ParagraphIdKey).toInt();
        // Neighbouring runs alone are compared: ids 1, 1, 2, 1 give three blocks, with two, one
        // and one pieces.
        if (first || paragraph != last) {
            if (!current.isEmpty())
                fragments.append(current);
            current = QJsonArray();
            blocks.append(pick(run, ParagraphKeys));
            last = paragraph;
            first = false;
        }
        QJsonObject piece = pick(run, RunKeys);
        // Content and colour are written for each run, as empty text where the run has none.
        piece.insert(QStringLiteral("content"), run.value(QStringLiteral("text")).toString());
        piece.insert(PenColorKey, run.value(PenColorKey).toString());
        current.append(piece);
    }
    // No later change of id closes the last paragraph. With no runs both arrays stay empty.
    if (!current.isEmpty())
        fragments.append(current);
    return QJsonObject{{QStringLiteral("block"), blocks}, {QStringLiteral("fragment"), fragments}};
}

TextLayerRecord textLayerRecordOf(const PSDLayerRecord &record)
{
    TextLayerRecord text;
    text.textData = QJsonDocument(buildTextLayerJson(record.textRuns)).toJson(QJsonDocument::Compact);
    text.left = record.left;
    text.top = record.top;
    text.textRect = QRectF(record.bounds());
    return text;
}
