#pragma once

#include "IVdCallback.h"

// The object factory for tools that run the engine without the application (the
// command line, benchmarks): image objects, adjustment layers and the drawn kinds; groups
// are the engine's own.
class CImageKindsCallback : public IVdCallback
{
public:
    CVDRootObject *createObject(int type, int createArg, bool flag, IVdPage *page) override;
    bool createItemFromStream(int, int, QDataStream &, QGraphicsItem *&, IVdPage *) override { return false; }
    bool setDefaultSpecialProperty(int type, int code, QDataStream &stream) override;
    int getObjectTypeByTool(int) override { return 0; }
    bool createItemFromJson(int type, int createArg, QJsonObject &json, QGraphicsItem *&item, IVdPage *page) override;
    bool createObjectFromStream(int type, int createArg, QDataStream &stream, CVDRootObject *&obj,
                                IVdPage *page) override;
};
