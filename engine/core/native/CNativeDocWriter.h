#pragma once

#include <QString>

class CDocument;

// Writes a document as a native container: "mimetype" first, "document.json", one JSON
// per page, the resources, "preview_01.png", page thumbnails and the profile. The file
// is replaced only once every byte is on disk.
class CNativeDocWriter
{
public:
    // The kinds written as native containers (lower-case suffixes).
    static bool isNativeKind(const QString &suffix);
    // kind: "pvd", "pvt", …, or "recovery"; originalPath only for recovery files.
    static bool write(CDocument *document, const QString &path, const QString &kind,
                      const QString &originalPath = QString());
};
