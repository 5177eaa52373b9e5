#pragma once

#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QString>

class CBaseObject;
class IVdPage;

// A change of a page's picture: the one message every other picture of the page (the page
// bar's rows) follows, and what CRenderGeneration counts. Documents and pages are named by
// guid, so the message may wait in a queue while either goes.
struct PageChange
{
    QString document;
    QString page;
    // Where the picture changed, in the page's (its scene's) coordinates, styles' reach included.
    QList<QRectF> areas;
    // The document's last counted change (CRenderGeneration::changedAt) when the areas were
    // reported: a picture made at or after it shows them.
    quint64 generation = 0;

    // What object shows changed: named by the page it lies on, and by no document while it
    // lies on none (placing it is then the change).
    static PageChange of(const CBaseObject *object);
    // What page shows changed as a whole.
    static PageChange of(const IVdPage *page);
};

Q_DECLARE_METATYPE(PageChange)
