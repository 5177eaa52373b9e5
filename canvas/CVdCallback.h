#pragma once

#include "IVdCallback.h"

// The object factory itself: creates the page object of a type id, attached to the
// page when one is given; null (and the debug line "unknow object") for other ids.
CVDRootObject *createPageObject(int type, int createArg, bool flag, IVdPage *page);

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
