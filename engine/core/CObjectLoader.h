#pragma once

#include <QJsonObject>

class CVDRootObject;
class IVdPage;
class QDataStream;

// Creates objects by their creation id: the engine's own kinds first, then the
// application's callback. Also frames objects in streams, one envelope per object,
// so a short or long read of one object never shifts the next.
class CObjectLoader
{
public:
    using Factory = CVDRootObject *(*)(int createArg, IVdPage *page);
    static constexpr quint32 kEnvelopeMagic = 0x564f424a;

    static void registerEngineKind(int createType, Factory factory);
    static bool isEngineKind(int createType);
    // Kinds only the engine makes (the application's factory table lacks them).
    static bool isEngineOnlyKind(int createType);
    static CVDRootObject *createEngineKind(int createType, int createArg, IVdPage *page);

    static CVDRootObject *createFromJson(QJsonObject &json, IVdPage *page);
    static void writeEnvelope(QDataStream &stream, CVDRootObject *obj);
    // Null for a damaged envelope or an object whose load failed (the object is deleted).
    static CVDRootObject *readEnvelope(QDataStream &stream, IVdPage *page, bool *framingOk = nullptr);
};
