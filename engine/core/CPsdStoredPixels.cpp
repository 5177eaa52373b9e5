#include "CPsdStoredPixels.h"

#include "CRenderGeneration.h"
#include "CVDRootObject.h"
#include "IVdPage.h"
#include "QImageEx.h"

#include <QImage>
#include <QObject>
#include <QVariant>

namespace {

// A picture's serial and edit count together (any write to its pixels moves it); for the
// flattened picture, the change count when it was read.
struct StoredPictureMark {
    PsdStoredChannels stored;
    qint64 key = 0;
};

const char *const kStoredPictureProperty = "_psd_stored_picture";
const char *const kStoredCompositeProperty = "_psd_stored_composite";

} // namespace

Q_DECLARE_METATYPE(StoredPictureMark)

void CPsdStoredPixels::remember(CVDRootObject *object, const PsdStoredChannels &stored)
{
    if (object)
        remember(object, stored, object->getImage());
}

void CPsdStoredPixels::remember(CVDRootObject *object, const PsdStoredChannels &stored, const QImage &picture)
{
    auto *holder = dynamic_cast<QObject *>(object);
    if (!holder || stored.isNull() || picture.isNull())
        return;
    holder->setProperty(kStoredPictureProperty, QVariant::fromValue(StoredPictureMark{stored, picture.cacheKey()}));
}

PsdStoredChannels CPsdStoredPixels::recall(CVDRootObject *object, const QImage &picture, const QRect &rect)
{
    const auto *holder = dynamic_cast<const QObject *>(object);
    if (!holder || picture.isNull())
        return PsdStoredChannels();
    const StoredPictureMark mark = holder->property(kStoredPictureProperty).value<StoredPictureMark>();
    if (mark.stored.isNull() || mark.key != picture.cacheKey() || mark.stored.rect().size() != rect.size()
        || picture.size() != rect.size())
        return PsdStoredChannels();
    PsdStoredChannels stored = mark.stored;
    stored.moveTo(rect.topLeft());
    return stored;
}

void CPsdStoredPixels::rememberComposite(IVdPage *page, const PsdStoredChannels &stored)
{
    auto *holder = dynamic_cast<QObject *>(page);
    if (!holder || stored.isNull())
        return;
    holder->setProperty(kStoredCompositeProperty,
                        QVariant::fromValue(StoredPictureMark{stored, qint64(CRenderGeneration::current())}));
}

PsdStoredChannels CPsdStoredPixels::recallComposite(IVdPage *page)
{
    const auto *holder = dynamic_cast<const QObject *>(page);
    if (!holder)
        return PsdStoredChannels();
    const StoredPictureMark mark = holder->property(kStoredCompositeProperty).value<StoredPictureMark>();
    // Only a change made in this page's document retires the mark, not one in another.
    return !mark.stored.isNull() && quint64(mark.key) >= CRenderGeneration::changedAt(page->getDocument())
               ? mark.stored
               : PsdStoredChannels();
}
