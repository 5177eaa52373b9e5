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

void CNotifyDispatcher::objectStateChanged(CBaseObject *obj, ObjectState::Code code, const QString &text)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "OnObjectStateChanged", static_cast<void *>(obj), int(code), text);
        notify->OnObjectStateChanged(obj, code, text);
    }
}

int CNotifyDispatcher::progressChanged(int percent, int phase)
{
    IFrameworkNotify *notify = target();
    if (!notify)
        return 0;
    CEngineCallLog::record(kNotifyIface, "notifyProgressChanged", percent, phase);
    return notify->notifyProgressChanged(percent, phase);
}

void CNotifyDispatcher::undoRedoChanged(UndoHistory::Change kind, int index, int count)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "notifyUndoRedoChanged", int(kind), index, count);
        notify->notifyUndoRedoChanged(kind, index, count);
    }
}

void CNotifyDispatcher::documentChanged(IDocument *document, DocumentChange::Code code, const QString &text)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "OnDocumentChanged", int(code));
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

void CNotifyDispatcher::undoRedoApplied(UndoStep::Kind step, UndoId::Code code)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "onUndoRedoApplied", int(step), int(code));
        notify->onUndoRedoApplied(step, code);
    }
}

void CNotifyDispatcher::pageSwitched()
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "onPageSwitched");
        notify->onPageSwitched();
    }
}

void CNotifyDispatcher::pageListChanged()
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "onPageListChanged");
        notify->onPageListChanged();
    }
}

void CNotifyDispatcher::documentResized()
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "onDocumentResized");
        notify->onDocumentResized();
    }
}

void CNotifyDispatcher::fileModifiedChanged(bool modified)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "onFileModifiedChanged", modified);
        notify->onFileModifiedChanged(modified);
    }
}

void CNotifyDispatcher::objectFlagChanged(CVDRootObject *obj, ObjectFlag::Kind flag)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "onObjectFlagChanged", static_cast<void *>(obj), int(flag));
        notify->onObjectFlagChanged(obj, flag);
    }
}

bool CNotifyDispatcher::painterLayerRequested()
{
    IFrameworkNotify *notify = target();
    if (!notify)
        return false;
    CEngineCallLog::record(kNotifyIface, "onPainterLayerRequested");
    return notify->onPainterLayerRequested();
}

void CNotifyDispatcher::bezierCursorChanged(int cursor)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "onBezierCursorChanged", cursor);
        notify->onBezierCursorChanged(cursor);
    }
}

void CNotifyDispatcher::imageProgress(int percent)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "onImageProgress", percent);
        notify->onImageProgress(percent);
    }
}

void CNotifyDispatcher::focusBlurSizes(int outerWidth, int outerHeight, int innerWidth, int innerHeight, int imageWidth)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "onFocusBlurSizes", outerWidth, outerHeight, innerWidth, innerHeight,
                               imageWidth);
        notify->onFocusBlurSizes(outerWidth, outerHeight, innerWidth, innerHeight, imageWidth);
    }
}

void CNotifyDispatcher::focusBlurOffset(float x, float y)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "onFocusBlurOffset", x, y);
        notify->onFocusBlurOffset(x, y);
    }
}

void CNotifyDispatcher::gmicBlurCentreMoved(double x, double y)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "onGmicBlurCentreMoved", x, y);
        notify->onGmicBlurCentreMoved(x, y);
    }
}

void CNotifyDispatcher::gmicCircleMoved(double centreX, double centreY, double radiusX, double radiusY)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "onGmicCircleMoved", centreX, centreY, radiusX, radiusY);
        notify->onGmicCircleMoved(centreX, centreY, radiusX, radiusY);
    }
}

void CNotifyDispatcher::soundPlayStateChanged(CVDRootObject *sound, bool playing)
{
    if (IFrameworkNotify *notify = target()) {
        CEngineCallLog::record(kNotifyIface, "onSoundPlayStateChanged", static_cast<void *>(sound), playing);
        notify->onSoundPlayStateChanged(sound, playing);
    }
}
