#pragma once

#include <QList>
#include <QPoint>

class CVDRootObject;
class IFramework;
class IVdPage;

// The system clipboard side of copy and paste: a copy also offers a picture of the
// objects to other programs, marked as ours; a paste takes a picture that someone else
// put there as a new image object.
class CClipboardBridge
{
public:
    static void publish(const QList<CVDRootObject *> &objs);
    // True when the clipboard holds a picture that our last copy did not put there.
    static bool hasForeignImage();
    // The clipboard picture as a selected image object centred at centre (one undo step).
    static QList<CVDRootObject *> pasteImage(IFramework *framework, IVdPage *page, QPoint centre);
};
