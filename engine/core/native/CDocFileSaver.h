#pragma once

#include <QString>

class CDocument;

// Saving a document by the file's suffix: the native kinds as containers, pictures as
// one page rendered over its background. Results: 1 written, 2 written scaled down to the
// format's limit, 0 failed, −1 unknown suffix.
class CDocFileSaver
{
public:
    static int save(CDocument *document, const QString &path, int pageIndex, int quality, bool optimize,
                    bool progressive);
    // Whether a file at path gives the whole document back: a native container, or a
    // picture of a document that has only its one page.
    static bool keepsEveryPage(const CDocument *document, const QString &path);
};
