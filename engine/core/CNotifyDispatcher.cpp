#include "CNotifyDispatcher.h"

#include "CEngineCallLog.h"
#include "Framework.h"
#include "IFramework.h"
#include "IFrameworkNotify.h"

#include <QCoreApplication>
#include <QThread>

namespace {

IFrameworkNotify *target()
{
    // The window is told only on its own thread.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    IFramework *framework = GetFramework();
    return framework ? framework->getNotify() : nullptr;
}

const char kNotifyIface[] = "IFrameworkNotify";

} // namespace

bool CNotifyDispatcher::event(EngineEvent::Type type, int param, void *data, int code)
{
    IFrameworkNotify *notify = target();
    if (!notify)
        return false;
    CEngineCallLog::record(kNotifyIface, "NotifyEvent", type, param, data, code);
    return notify->NotifyEvent(type, param, data, code);
}

void CNotifyDispatcher::selectionChanged(QList<CVDRootObject *> objs)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "NotifySelectionChanged", objs.size());
        notify->NotifySelectionChanged(objs);
    }
}

void CNotifyDispatcher::objectCreated(CVDRootObject *obj)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "OnObjectCreated", static_cast<void *>(obj));
        notify->OnObjectCreated(obj);
    }
}

void CNotifyDispatcher::objectListRemoved(QList<CVDRootObject *> objs)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "OnObjectListRemoved", objs.size());
        notify->OnObjectListRemoved(objs);
    }
}

void CNotifyDispatcher::objectRemoved(CVDRootObject *obj)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "OnObjectRemoved", static_cast<void *>(obj));
        notify->OnObjectRemoved(obj);
    }
}

void CNotifyDispatcher::updateObjectList()
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "OnUpdateObjectList");
        notify->OnUpdateObjectList();
    }
}

void CNotifyDispatcher::objectStateChanged(CBaseObject *obj, int code, const QString &text)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "OnObjectStateChanged", static_cast<void *>(obj), code, text);
        notify->OnObjectStateChanged(obj, code, text);
    }
}

int CNotifyDispatcher::progressChanged(int percent, int phase)
{
    IFrameworkNotify *notify = target();
    if (!notify)
        return 0;
    CEngineCallLog::record(kNotifyIface, "notifyProgressChanged", percent, phase);
    return notify->notifyProgressChanged(nullptr, percent, phase);
}

void CNotifyDispatcher::undoRedoChanged(int kind, int index, int count)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "notifyUndoRedoChanged", kind, index, count);
        notify->notifyUndoRedoChanged(kind, index, count);
    }
}

void CNotifyDispatcher::documentChanged(void *document, int code, const QString &text)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "OnDocumentChanged", code);
        notify->OnDocumentChanged(document, code, text);
    }
}

void CNotifyDispatcher::eventNotify(CVDRootObject *obj, const QString &name, const QVariantMap &params)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "eventNotify", name);
        notify->eventNotify(obj, name, params);
    }
}
