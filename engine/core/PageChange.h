#pragma once

#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QString>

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
};

Q_DECLARE_METATYPE(PageChange)
