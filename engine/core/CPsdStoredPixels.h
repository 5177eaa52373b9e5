#pragma once

#include "psd/PsdStoredChannels.h"

#include <QRect>

class CVDRootObject;
class IVdPage;
class QImage;

// Marks a page object's picture, and a page's flattened picture, as the ones read from a
// layered file, beside where that file stores them, so that a save can copy the stored
// bytes. The marks are held in memory on the object or page itself: they go with it and
// are never saved, so no later session trusts them.
class CPsdStoredPixels
{
public:
    // At import: the object's picture, as it is now, is the file's.
    static void remember(CVDRootObject *object, const PsdStoredChannels &stored);
    // The same for a picture the object keeps beside its own (a text's pixels as read).
    static void remember(CVDRootObject *object, const PsdStoredChannels &stored, const QImage &picture);
    // The stored channels while `picture` is still the very picture remembered (never written
    // to since) and `rect` of its size, at `rect` (moved with the picture); null otherwise.
    static PsdStoredChannels recall(CVDRootObject *object, const QImage &picture, const QRect &rect);
    // At the end of an import: the page shows the file's flattened picture.
    static void rememberComposite(IVdPage *page, const PsdStoredChannels &stored);
    // The stored flattened picture while nothing that changes what the page's document shows
    // has been done since (changes in other documents do not count); null otherwise.
    static PsdStoredChannels recallComposite(IVdPage *page);
    // Whether the page still shows the flattened picture it was read with, by the same proof.
    static bool compositeAsRead(IVdPage *page) { return !recallComposite(page).isNull(); }
};
