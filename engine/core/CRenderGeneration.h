#pragma once

#include <QString>
#include <QtGlobal>

class IDocument;
struct PageChange;

// The count of every change that can alter what a page shows (pixels, geometry,
// visibility, opacity, parameters): each is a page's change message (PageChange), counted
// here as it is raised, and carries the generation. Caches of composited pictures keep the
// value they were made at and rebuild when it moved on.
//
// A change is counted for the document its message names, so that a mark that holds for one
// document (its flattened picture as read) outlives changes made in any other.
class CRenderGeneration
{
public:
    static quint64 current();
    // The one door: counts change for the document it names (for none when it names none: a
    // change on no page yet, whose placing is a change of its page) and answers the generation
    // it was counted at.
    static quint64 bump(const PageChange &change);
    // The value of the last change that counts for `document` (every change when null).
    static quint64 changedAt(const IDocument *document);
    static quint64 changedAt(const QString &document);

    // A document holds the marks of its guid from when it takes the guid until it closes or
    // takes another (its identity read from a file), which takes its marks along. The marks
    // of a guid no open document holds are dropped: a document that comes later under it,
    // the same file opened again, inherits none.
    static void documentTook(const QString &document);
    static void documentRenamed(const QString &from, const QString &to);
    static void documentClosed(const QString &document);
};
