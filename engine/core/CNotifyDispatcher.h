#pragma once

#include "EngineCodes.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class CBaseObject;
class CVDRootObject;

// Sends the engine's notifications to the registered window (none → nothing is sent)
// and records each call in the call log.
class CNotifyDispatcher
{
public:
    // A named type only: the window reads param and data by the type.
    static bool event(EngineEvent::Type type, int param = 0, void *data = nullptr, int code = 0);
    static void selectionChanged(QList<CVDRootObject *> objs);
    static void objectCreated(CVDRootObject *obj);
    static void objectListRemoved(QList<CVDRootObject *> objs);
    static void objectRemoved(CVDRootObject *obj);
    static void updateObjectList();
    static void objectStateChanged(CBaseObject *obj, int code, const QString &text = QString());
    static int progressChanged(int percent, int phase);
    static void undoRedoChanged(int kind, int index, int count);
    static void documentChanged(void *document, int code, const QString &text = QString());
    static void eventNotify(CVDRootObject *obj, const QString &name, const QVariantMap &params);
};
