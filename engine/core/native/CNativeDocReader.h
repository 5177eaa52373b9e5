#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class CDocument;

// Reads a native container into a document, replacing its pages, values, guides, colour
// fields and identity; a failed read leaves the document as it was. The status is a
// NativeLoadStatus code.
class CNativeDocReader
{
public:
    bool read(CDocument *document, const QString &path, int *status, QImage *preview);
    // Why the last read failed, naming the file; empty after a successful read.
    QString errorString() const { return m_errorString; }
    // The file a recovery copy's work belongs to ("original_path"); empty when none.
    QString originalPath() const { return m_originalPath; }

    // "identity" of document.json only; empty for anything else.
    static QByteArray readIdentity(const QString &path);

    // The widest and tallest page a document may declare; a larger one reads as damaged.
    static constexpr double kMaxPageSide = 1e6;

private:
    bool readInto(CDocument *document, const QString &path, int &result, QImage *preview);
    bool fail(const QString &message);

    QString m_path;
    QString m_errorString;
    QString m_originalPath;
};
