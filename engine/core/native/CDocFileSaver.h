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
};
