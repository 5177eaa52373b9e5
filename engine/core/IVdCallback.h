/*
 * Declares the factory that turns a type code into an object or graphics item, either fresh or
 * from a stream or JSON.
 */
#pragma once

#include <QJsonObject>

class CVDRootObject;
class IVdPage;
class QDataStream;
class QGraphicsItem;

// The application's object factory: every page object is created through it.
class IVdCallback
{
public:
    virtual ~IVdCallback() = default;
    virtual CVDRootObject *createObject(int type, int createArg, bool flag, IVdPage *page) = 0;
    virtual int reserved2() { return 0; }
    // The result comes in two parts: the return value tells success, and the new item arrives
    // through the `item` reference. The stream is the caller's, and its position moves with what
    // is read.
    virtual bool createItemFromStream(int type, int createArg, QDataStream &stream,
                                      QGraphicsItem *&item, IVdPage *page) = 0;
    virtual bool reserved4() { return false; }
    virtual bool setDefaultSpecialProperty(int type, int code, QDataStream &stream) = 0;
    virtual int getObjectTypeByTool(int tool) = 0;
    virtual bool createItemFromJson(int type, int createArg, QJsonObject &json,
                                    QGraphicsItem *&item, IVdPage *page) = 0;
    virtual bool createObjectFromStream(int type, int createArg, QDataStream &stream,
                                        CVDRootObject *&object, IVdPage *page) = 0;
};
