#include "CPictureObjects.h"

#include "CBaseObject.h"
#include "CObjectLoader.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "PictureRead.h"
#include "QImageEx.h"

#include <QFileInfo>
#include <QImageReader>
#include <QtDebug>

namespace {

QImage readPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!declaredSizeAllowed(reader, path)) {
        if (!reader.size().isValid())
            qWarning() << "engine: picture refused" << path << reader.size();
        return QImage();
    }
    const PictureRead read = PictureRead::read(reader);
    if (read.image.isNull())
        qWarning() << "engine: picture not readable" << path << read.error;
    return read.image;
}

} // namespace

CVDRootObject *CPictureObjects::fromImage(IFramework *framework, int type, const QImage &image, int subtype, bool flag,
                                          IVdPage *page)
{
    if (!framework || image.isNull())
        return nullptr;
    CVDRootObject *obj = framework->createObject(type, subtype, flag, page);
    if (obj && !obj->loadFromImage(&image)) {
        delete obj;
        return nullptr;
    }
    return obj;
}

CVDRootObject *CPictureObjects::fromFile(IFramework *framework, int type, const QString &path, int subtype, bool flag,
                                         IVdPage *page)
{
    if (!framework || path.isEmpty())
        return nullptr;
    if (type == ObjectType::SvgObject && QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        CVDRootObject *obj = framework->createObject(type, subtype, flag, page);
        if (obj && !obj->loadFromFile(path)) {
            delete obj;
            return nullptr;
        }
        return obj;
    }
    return fromImage(framework, type == ObjectType::SvgObject ? int(ObjectType::Image) : type, readPicture(path), subtype, flag, page);
}

CVDRootObject *CPictureObjects::animated(IFramework *framework, const QString &path)
{
    // The animated kind reads all frames itself; without it, a still of the first frame.
    if (CVDRootObject *obj = CObjectLoader::createEngineKind(kAnimatedCreateType, 0, nullptr)) {
        if (obj->loadFromFile(path))
            return obj;
        delete obj;
        return nullptr;
    }
    CVDRootObject *obj = fromImage(framework, ObjectType::Image, readPicture(path), -1, true, nullptr);
    if (obj)
        obj->setOtherParams(QStringLiteral("image_type"), QStringLiteral("animated"));
    return obj;
}

CVDRootObject *CPictureObjects::blankImage(IFramework *framework, IVdPage *page, const QString &name,
                                           const QColor &color, bool withUndo, bool select, bool empty)
{
    if (!framework || !page)
        return nullptr;
    const QSize size = page->getPageSize().toSize();
    if (!QImageEx::sizeAllowed(size))
        return nullptr;
    QImage pixels(size, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(empty || !color.isValid() ? QColor(Qt::transparent) : color);
    CVDRootObject *obj = fromImage(framework, ObjectType::Image, pixels, -1, true, page);
    if (!obj)
        return nullptr;
    obj->setOtherParams(QStringLiteral("image_type"), QStringLiteral("blank_image"));
    if (!name.isEmpty())
        obj->setOtherParams(QStringLiteral("object_name"), name);
    obj->setPos(QPointF(0, 0), false);
    const QList<CVDRootObject *> selected = page->getSelectedObjects();
    CVDRootObject *anchor = selected.isEmpty() ? nullptr : selected.first();
    const bool placed = anchor ? page->insertObject(anchor->parentObject(), anchor, obj, select, withUndo, true)
                               : page->addObject(obj, QPointF(0, 0), select, withUndo);
    if (!placed) {
        delete obj;
        return nullptr;
    }
    return obj;
}
