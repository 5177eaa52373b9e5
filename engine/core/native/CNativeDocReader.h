#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class CDocument;

// Reads a native container into a document, replacing its pages, values, guides, colour
// fields and identity; a failed read leaves the document as it was. Status: 0 read,
// 1 not a container, 2 newer format, 3 damaged.
class CNativeDocReader
{
public:
    static bool read(CDocument *document, const QString &path, int *status, QImage *preview);
    // "identity" of document.json only; empty for anything else.
    static QByteArray readIdentity(const QString &path);

private:
    static bool readInto(CDocument *document, const QString &path, int &result, QImage *preview);
};
