#include "CClipMask.h"

#include "CDocRenderer.h"
#include "CVDRootObject.h"
#include "IVdPage.h"

#include <QGraphicsEffect>
#include <QGraphicsItem>
#include <QImage>
#include <QPainter>

namespace {

const QString kClipKey = QStringLiteral("clipmask_enable");

QList<CVDRootObject *> containerOf(CVDRootObject *obj)
{
    if (!obj)
        return {};
    if (CVDRootObject *parent = obj->parentObject())
        return parent->getChildObjects(3);
    IVdPage *page = obj->GetPage();
    return page ? page->getObjects() : QList<CVDRootObject *>();
}

// In views a base draws itself and its clipped objects; a clipped object draws nothing
// on its own. The roles are looked up on each paint, so reordering needs no refresh.
class CClipViewEffect : public QGraphicsEffect
{
public:
    explicit CClipViewEffect(CVDRootObject *obj) : m_obj(obj) {}

protected:
    void draw(QPainter *painter) override
    {
        if (CClipMask::baseOf(m_obj))
            return;
        const QList<CVDRootObject *> clipped = CClipMask::clippedAbove(m_obj);
        QGraphicsItem *item = m_obj->GetGraphicsItemPtr();
        if (clipped.isEmpty() || !item) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
        if (source.isNull())
            return;
        QImage layer = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QTransform sceneToLayer = item->sceneTransform().inverted() * painter->worldTransform()
            * QTransform::fromTranslate(-offset.x(), -offset.y());
        CClipMask::compositeClipped(layer, clipped, sceneToLayer);
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->drawImage(offset, layer);
        painter->restore();
    }

private:
    CVDRootObject *m_obj;
};

// A base draws for its clipped objects, a clipped object through its base: both need the
// compositing; the roles themselves are looked up on each paint.
int refreshOne(const QList<CVDRootObject *> &list, int i)
{
    if (i < 0 || i >= list.size())
        return 0;
    CVDRootObject *obj = list.at(i);
    QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
    if (!item)
        return 1;
    const bool involved = CClipMask::isClipped(obj) || (i + 1 < list.size() && CClipMask::isClipped(list.at(i + 1)));
    if (involved) {
        if (!item->graphicsEffect())
            item->setGraphicsEffect(new CClipViewEffect(obj));
        item->update();
    }
    return 1;
}

int refreshTree(const QList<CVDRootObject *> &list)
{
    int checked = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i) && list.at(i)->isGroup())
            checked += refreshTree(list.at(i)->getChildObjects(3));
        checked += refreshOne(list, i);
    }
    return checked;
}

} // namespace

namespace CClipMask {

bool isClipped(const CVDRootObject *obj) { return obj && obj->getOtherParams(kClipKey).toBool(); }

CVDRootObject *baseOf(CVDRootObject *obj)
{
    if (!isClipped(obj))
        return nullptr;
    const QList<CVDRootObject *> list = containerOf(obj);
    for (int i = list.indexOf(obj) - 1; i >= 0; --i)
        if (!isClipped(list.at(i)))
            return list.at(i);
    return nullptr;
}

QList<CVDRootObject *> clippedAbove(CVDRootObject *base)
{
    QList<CVDRootObject *> out;
    if (!base || isClipped(base))
        return out;
    const QList<CVDRootObject *> list = containerOf(base);
    const int index = list.indexOf(base);
    if (index < 0)
        return out;
    for (int i = index + 1; i < list.size() && isClipped(list.at(i)); ++i)
        out.append(list.at(i));
    return out;
}

void compositeClipped(QImage &layer, const QList<CVDRootObject *> &clipped, const QTransform &sceneToLayer)
{
    if (layer.isNull())
        return;
    QPainter onto(&layer);
    onto.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    for (CVDRootObject *obj : clipped) {
        // Each object draws with its own blend mode into a clear layer first.
        QImage own(layer.size(), QImage::Format_ARGB32_Premultiplied);
        own.fill(Qt::transparent);
        {
            QPainter p(&own);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setTransform(sceneToLayer);
            CDocRenderer::drawObject(obj, &p, sceneToLayer);
        }
        onto.drawImage(0, 0, own);
    }
}

int refreshAt(const QList<CVDRootObject *> &list, int index, bool withMembers)
{
    int checked = refreshOne(list, index - 1) + refreshOne(list, index);
    if (withMembers && index >= 0 && index < list.size() && list.at(index)->isGroup())
        checked += refreshTree(list.at(index)->getChildObjects(3));
    return checked;
}

void refreshAround(CVDRootObject *obj)
{
    const QList<CVDRootObject *> list = containerOf(obj);
    refreshAt(list, list.indexOf(obj), false);
}

} // namespace CClipMask
