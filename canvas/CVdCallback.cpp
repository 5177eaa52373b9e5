#include "CVdCallback.h"

CVDRootObject *CVdCallback::createObject(int, int, bool, IVdPage *)
{
    return nullptr;
}

bool CVdCallback::createItemFromStream(int, int, QDataStream &, QGraphicsItem *&item, IVdPage *)
{
    item = nullptr;
    return false;
}

bool CVdCallback::setDefaultSpecialProperty(int, int, QDataStream &)
{
    return false;
}

int CVdCallback::getObjectTypeByTool(int)
{
    return 0;
}

bool CVdCallback::createItemFromJson(int, int, QJsonObject &, QGraphicsItem *&item, IVdPage *)
{
    item = nullptr;
    return false;
}

bool CVdCallback::createObjectFromStream(int, int, QDataStream &, CVDRootObject *&object, IVdPage *)
{
    object = nullptr;
    return false;
}
