#pragma once

#include "IVdCallback.h"

// The object factory through which the framework creates every page object.
class CVdCallback : public IVdCallback
{
public:
    CVDRootObject *createObject(int type, int createArg, bool flag, IVdPage *page) override;
    bool createItemFromStream(int type, int createArg, QDataStream &stream, QGraphicsItem *&item,
                              IVdPage *page) override;
    bool setDefaultSpecialProperty(int type, int code, QDataStream &stream) override;
    int getObjectTypeByTool(int tool) override;
    bool createItemFromJson(int type, int createArg, QJsonObject &json, QGraphicsItem *&item,
                            IVdPage *page) override;
    bool createObjectFromStream(int type, int createArg, QDataStream &stream, CVDRootObject *&object,
                                IVdPage *page) override;
};
