/*
 * Supplies what engine tests need around a framework: an object factory, a ready document, test
 * images, serialized parameter blocks and recorders for notifications. A test passes an
 * ImageCallback to openBlankDocument, which registers it before the document exists, and can then
 * place pictures on the returned page with addImageObject. The recorders only collect what they
 * are told, so a test registers one and inspects its lists or counters afterwards.
 */
#pragma once

#include "CBaseObject.h"
#include "CEffectLayerParams.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IFrameworkNotify.h"
#include "IVdCallback.h"
#include "IVdPage.h"
#include "ObjectFactories.h"

#include "../support/MediaFixtures.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The application's factory in small: real image objects, plain stand-ins for the other
// kinds (with the types their creation ids give).
class ImageCallback : public IVdCallback
{
public:
    CVDRootObject *createObject(int type, int createArg, bool flag, IVdPage *page) override
    {
        if (type == 3)
            return createObject_image(type, createArg, flag, page);
        if (type == 1010)
            return createObject_group(type, createArg, flag, page);
        // Some creation ids stand for a subtype of another type: 13001 becomes type 10310 with
        // subtype 13001, and 13002 becomes type 11500 with subtype 13002. Other accepted types
        // keep their number and use createArg as the subtype.
        int realType = type, subType = createArg;
        if (type == 13001) {
            realType = 10310;
            subType = 13001;
        } else if (type == 13002 || type == 13003) {
            realType = 11500;
            subType = type;
        } else if (type != 7 && type != 10310 && type != 11500 && type != 1020) {
            return nullptr;
        }
        auto *obj = new CBaseObject(realType, flag, nullptr, page);
        obj->setSubType(subType);
        // Keeps the ids as requested, since the real type may differ from them.
        obj->setCreateInfo(type, createArg);
        return obj;
    }
    bool createItemFromStream(int, int, QDataStream &, QGraphicsItem *&, IVdPage *) override { return false; }
    bool setDefaultSpecialProperty(int, int, QDataStream &) override { return true; }
    int getObjectTypeByTool(int tool) override
    {
        // The results are creation ids that createObject accepts; 0 is not one of them and would
        // give null there.
        switch (tool) {
        case 100: return 1020;
        case 306: return 13001;
        case 307: return 13002;
        default: return 0;
        }
    }
    bool createItemFromJson(int type, int createArg, QJsonObject &json, QGraphicsItem *&item, IVdPage *page) override
    {
        // Noted before the object is created, so a creation that fails is listed too.
        if (IFramework *framework = GetFramework())
            historyFrozen.append(framework->isHistoryFrozen());
        CVDRootObject *obj = createObject(type, createArg, true, page);
        if (!obj)
            return false;
        // The item is handed out only after a successful load; on failure the object is deleted
        // here and item stays as the caller passed it.
        if (!obj->loadJson(json)) {
            delete obj;
            return false;
        }
        item = obj->GetGraphicsItemPtr();
        return true;
    }
    bool createObjectFromStream(int type, int createArg, QDataStream &stream, CVDRootObject *&obj,
                                IVdPage *page) override
    {
        // Set before loading, so after a failed load obj still points to the new object, unlike in
        // the JSON variant.
        obj = createObject(type, createArg, true, page);
        return obj && obj->load(stream);
    }

    QList<bool> historyFrozen; // isHistoryFrozen() seen by each JSON creation
};

// A record map as the objects' record property (code 203) reads it.
inline QByteArray recordBlock(const QVariantMap &map)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << map;
    return bytes;
}

inline QImage solidImage(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

inline QImage patternImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // Each channel wraps at 256 by the mask: pixel (20, 10) gets red 260 & 255 = 4, green 70 and
    // blue 90. Neighbouring pixels differ, so a shifted or mirrored picture can be told apart.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba((x * 13) & 255, (y * 7) & 255, ((x + y) * 3) & 255, 255));
    return image;
}

// Counts the window's painter-layer requests the engine raises.
struct LayerRequestCounter : IFrameworkNotify {
    bool onPainterLayerRequested() override
    {
        ++asked;
        return false;
    }
    int asked = 0;
};

// A running framework with one blank 200 x 100 document, as most engine tests begin.
inline IVdPage *openBlankDocument(IVdCallback &callback, IFramework *&framework, IDocument *&document)
{
    framework = CreateFramework(0);
    framework->setCallback(&callback);
    // Set before the document is created, because createDocument is given no size. Releasing the
    // framework is left to the caller.
    framework->setScreenSize(200, 100);
    document = framework->createDocument(1, QString(), true);
    return document->getCurrentPage();
}

// An image object of the picture, placed on the page at pos.
inline CVDRootObject *addImageObject(IFramework *framework, IVdPage *page, const QImage &image, QPointF pos,
                                     bool select = false)
{
    // Type 3 is the one ImageCallback turns into a real image object. A null result is passed on
    // without touching the page.
    CVDRootObject *obj = framework->createObjectFromImage(3, image, -1, true, page);
    if (obj)
        page->addObject(obj, pos, select, false);
    return obj;
}

// A confirmed levels change: black point, gamma and white point of the master channel.
inline QByteArray levelsBlock()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The reader depends on order and width: the cast fixes the first number at 32 bits, and the
    // values after the flag must stay double literals, as a plain 0 would be written as a 4-byte
    // int and shift everything behind it.
    out << qint32(20) << QStringLiteral("color_scale") << QStringLiteral("confirm") << false;
    out << 0.1 << 1.6 << 0.9 << 0.0 << 1.0;
    // Four more groups in the same five-value layout, all neutral: black 0, gamma 1, white 1 and
    // the range 0 to 1.
    for (int g = 0; g < 4; ++g)
        out << 0.0 << 1.0 << 1.0 << 0.0 << 1.0;
    return bytes;
}

// A curves layer lifting the shadows and lowering the highlights.
inline QString curveJson()
{
    // Starting from the class's own JSON keeps all other keys as it writes them; only points_0 is
    // replaced. Its pairs are input and output, so 0 goes up to 30 and 255 down to 240.
    auto params = CEffectLayerParams::create(CEffectLayerParams::EL_Curve);
    QJsonObject obj = QJsonDocument::fromJson(params->toJson().toUtf8()).object();
    obj.insert(QStringLiteral("points_0"), QJsonArray{QJsonArray{0, 30}, QJsonArray{128, 100}, QJsonArray{255, 240}});
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

// Keeps what the framework reports, in order.
class EventNotify : public IFrameworkNotify
{
public:
    void onSelectionInfoChanged(const QVariantMap &info) override { add(nullptr, "selectionInfoChanged", info); }
    void onSelectionCopiedToImage(CVDRootObject *image) override { add(image, "selectionCopiedToImage"); }
    void onPolygonDrawn(const QPolygon &corners, double angle) override
    {
        add(nullptr, "polygonDrawn", {{"corners", QVariant::fromValue(corners)}, {"angle", angle}});
    }
    void onCloneSourceMissing() override { add(nullptr, "cloneSourceMissing"); }
    // Both lists grow together, so sources[i] belongs to events[i]; it is null for reports that
    // concern no object.
    void add(CVDRootObject *obj, const char *name, const QVariantMap &params = {})
    {
        events.append({QString::fromLatin1(name), params});
        sources.append(obj);
    }
    // Creations are only counted and leave no entry in events, so they don't disturb comparisons
    // of that list.
    void OnObjectCreated(CVDRootObject *) override { ++created; }
    QList<QPair<QString, QVariantMap>> events;
    QList<CVDRootObject *> sources;
    int created = 0;
};
