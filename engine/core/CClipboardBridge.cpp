#include "CClipboardBridge.h"

#include "CDocRenderer.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QClipboard>
#include <QGraphicsItem>
#include <QGuiApplication>
#include <QMimeData>
#include <QUuid>

namespace {

const char kMarkerFormat[] = "application/x-inkvane-objects";

QByteArray &sessionToken()
{
    static QByteArray token = QUuid::createUuid().toByteArray();
    return token;
}

} // namespace

void CClipboardBridge::publish(const QList<CVDRootObject *> &objs)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard || objs.isEmpty())
        return;
    IVdPage *page = objs.first()->GetPage();
    QList<QGraphicsItem *> items;
    for (CVDRootObject *obj : objs)
        if (QGraphicsItem *item = obj->GetGraphicsItemPtr())
            items.append(item);
    auto *data = new QMimeData;
    if (page) {
        const QImage picture = CDocRenderer::renderItems(page, QColor(Qt::transparent), false, items, {}, QRect());
        if (!picture.isNull())
            data->setImageData(picture);
    }
    data->setData(QString::fromLatin1(kMarkerFormat), sessionToken());
    clipboard->setMimeData(data);
}

bool CClipboardBridge::hasForeignImage()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasImage())
        return false;
    return data->data(QString::fromLatin1(kMarkerFormat)) != sessionToken();
}

QList<CVDRootObject *> CClipboardBridge::pasteImage(IFramework *framework, IVdPage *page, QPoint centre)
{
    QList<CVDRootObject *> created;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!framework || !page || !clipboard)
        return created;
    const QImage image = clipboard->image();
    CVDRootObject *obj = framework->createObjectFromImage(ObjectType::Image, image, -1, true, page);
    if (!obj)
        return created;
    const QPointF pos = QPointF(centre) - QPointF(image.width() / 2.0, image.height() / 2.0);
    if (!page->addObject(obj, pos, false, true)) {
        delete obj;
        return created;
    }
    created.append(obj);
    page->setSelection(created);
    return created;
}
