#pragma once

#include <QImage>
#include <QString>

class CDocument;
class IDocument;
class IVdPage;

// Saving a document by the file's suffix: the native kinds as containers, pictures as
// one page rendered over its background. Results: 1 written, 2 written scaled down to the
// format's limit, 0 failed, −1 unknown suffix.
class CDocFileSaver
{
public:
    static int save(CDocument *document, const QString &path, int pageIndex, int quality, bool optimize,
                    bool progressive);
    // Whether a file at path gives the whole document back: a native container (its suffix in
    // any case), or a picture of a document that has only its one page. The one rule the
    // window's question before a save of one page of many asks too.
    static bool keepsEveryPage(const IDocument *document, const QString &path);
    // The page as it is shown, at size: its background drawn, and under a format that keeps
    // no alpha, over white. Every written picture of a page is this one.
    static QImage pagePicture(IVdPage *page, const QSize &size, bool keepsAlpha);
    // Whether a picture of a page can be written with this suffix (lower case, no dot).
    static bool writesPicture(const QString &suffix);
};
