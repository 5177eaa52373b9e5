#pragma once

#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QString>

// A change of a page's picture: the one message every other picture of the page (the page
// bar's rows) follows. Documents and pages are named by guid, so the message may wait in a
// queue while either goes.
struct PageChange
{
    QString document;
    QString page;
    // Where the picture changed, in the page's (its scene's) coordinates, styles' reach included.
    QList<QRectF> areas;
};

Q_DECLARE_METATYPE(PageChange)
