#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

class QTextCharFormat;
class QTextBlockFormat;
class QTextCursor;
class QTextDocument;

// Maps a text's stored form ("block" paragraphs and "fragment" runs, in the key
// vocabulary of layered files) onto a QTextDocument and back. Sizes are points; the
// document is laid out on a device whose resolution makes one point docDpi/72 pixels.
// Keys the document cannot carry ride along in each run and paragraph and come back
// unchanged.
class CTextDocumentModel
{
public:
    // Fills doc from the stored form; false (doc untouched) when it is not a JSON object
    // with "fragment" as an array.
    static bool read(const QByteArray &json, QTextDocument *doc, QJsonObject *topLevel = nullptr);
    // The stored form of doc; topLevel's other keys (the warp) are kept.
    static QJsonObject write(const QTextDocument *doc, const QJsonObject &topLevel = QJsonObject());

    // The stored keys of a run or paragraph.
    static QVariantMap runKeys(const QTextCharFormat &fmt);
    static QVariantMap paragraphKeys(const QTextBlockFormat &fmt);
    // True when key is a run or paragraph key.
    static bool isRunKey(const QString &key);
    static bool isParagraphKey(const QString &key);

    // Applies the keys to the cursor's selection (or the whole document when it has none).
    static void applyToCursor(const QVariantMap &keys, QTextCursor &cursor);

    // Pixels of one point at the layout device's resolution.
    static double pointPixels(const QTextDocument *doc);
};
