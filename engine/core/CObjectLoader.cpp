/*
 * Turns a numeric kind into an object through a locked table of factory functions, and asks the
 * application's callback when the table has no entry. The JSON and stream readers both try
 * createEngineKind first and then load the content into the new object, deleting it if that fails.
 * writeEnvelope and readEnvelope are a pair: the fields and their order must stay the same in
 * both.
 */
#include "CObjectLoader.h"

#include "CBaseObject.h"
#include "CEffectLayerObject.h"
#include "CGroupObject.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdCallback.h"

#include <QDataStream>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

CVDRootObject *makeGroup(int, IVdPage *page) { return new CGroupObject(page); }
CVDRootObject *makeEffectLayer(int, IVdPage *page) { return new CEffectLayerObject(page); }

QMutex tableMutex;

// Returns a reference to the shared table, so a caller must hold tableMutex for as long as it uses
// the result.
QHash<int, CObjectLoader::Factory> &table()
{
    static QHash<int, CObjectLoader::Factory> kinds{{CGroupObject::kType, makeGroup},
                                                    {CEffectLayerObject::kType, makeEffectLayer}};
    return kinds;
}

} // namespace

void CObjectLoader::registerEngineKind(int createType, Factory factory)
{
    QMutexLocker lock(&tableMutex);
    if (factory)
        table().insert(createType, factory);
}

bool CObjectLoader::isEngineOnlyKind(int createType)
{
    return createType != CGroupObject::kType && createType != CEffectLayerObject::kType && isEngineKind(createType);
}

bool CObjectLoader::isEngineKind(int createType)
{
    QMutexLocker lock(&tableMutex);
    return table().contains(createType);
}

CVDRootObject *CObjectLoader::createEngineKind(int createType, int createArg, IVdPage *page)
{
    // The pointer is copied out under the lock and called after the lock is released. The mutex is
    // not recursive, so a factory that came back to this table would otherwise deadlock.
    Factory factory = nullptr;
    {
        QMutexLocker lock(&tableMutex);
        factory = table().value(createType);
    }
    CVDRootObject *obj = factory ? factory(createArg, page) : nullptr;
    // writeEnvelope asks the object for its create type and argument, so it is told here which
    // ones made it.
    if (CBaseObject *base = CBaseObject::fromRoot(obj))
        base->setCreateInfo(createType, createArg);
    return obj;
}

CVDRootObject *CObjectLoader::createFromJson(QJsonObject &json, IVdPage *page)
{
    // "type" stands in when "createType" is absent or not a whole number: {"type": 7} gives 7, and
    // with neither the kind is 0.
    const int createType = json.value(QStringLiteral("createType")).toInt(json.value(QStringLiteral("type")).toInt());
    const int createArg = json.value(QStringLiteral("createArg")).toInt();
    if (CVDRootObject *obj = createEngineKind(createType, createArg, page)) {
        if (!obj->loadJson(json)) {
            delete obj;
            return nullptr;
        }
        return obj;
    }
    IFramework *framework = GetFramework();
    IVdCallback *callback = framework ? framework->getCallback() : nullptr;
    QGraphicsItem *item = nullptr;
    // The callback may have set an item even when it reports failure, so the item is deleted on
    // that path too; deleting null does nothing.
    if (!callback || !callback->createItemFromJson(createType, createArg, json, item, page) || !item) {
        delete item;
        return nullptr;
    }
    CVDRootObject *obj = CBaseObject::rootOfItem(item);
    if (!obj)
        delete item;
    return obj;
}

void CObjectLoader::writeEnvelope(QDataStream &stream, CVDRootObject *obj)
{
    if (!obj)
        return;
    // The body is collected first because QDataStream writes a QByteArray's length ahead of its
    // bytes, which lets a reader take the whole body without understanding it.
    QByteArray body;
    {
        QDataStream bodyStream(&body, QIODevice::WriteOnly);
        obj->save(bodyStream);
    }
    stream << kEnvelopeMagic << qint32(obj->getCreateType()) << qint32(obj->getCreateArg()) << body;
}

CVDRootObject *CObjectLoader::readEnvelope(QDataStream &stream, IVdPage *page, bool *framingOk)
{
    quint32 magic = 0;
    qint32 createType = 0, createArg = 0;
    QByteArray body;
    stream >> magic >> createType >> createArg >> body;
    // The outer stream now stands behind the body. A null result with framingOk true therefore
    // means that only this object was lost and the next envelope can still be read.
    const bool framed = stream.status() == QDataStream::Ok && magic == kEnvelopeMagic;
    if (framingOk)
        *framingOk = framed;
    if (!framed)
        return nullptr;

    QDataStream bodyStream(body);
    CVDRootObject *obj = createEngineKind(createType, createArg, page);
    if (obj) {
        if (!obj->load(bodyStream) || bodyStream.status() != QDataStream::Ok) {
            qWarning("engine: dropped an object of kind %d that did not load", int(createType));
            delete obj;
            return nullptr;
        }
        return obj;
    }
    IFramework *framework = GetFramework();
    IVdCallback *callback = framework ? framework->getCallback() : nullptr;
    if (!callback)
        return nullptr;
    const bool ok = callback->createObjectFromStream(createType, createArg, bodyStream, obj, page);
    if (obj && (!ok || bodyStream.status() != QDataStream::Ok)) {
        qWarning("engine: dropped an object of kind %d that did not load", int(createType));
        delete obj;
        return nullptr;
    }
    return obj;
}
