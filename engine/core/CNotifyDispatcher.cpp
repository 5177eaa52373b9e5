/*
 * Passes engine events on to the window's notify interface. Each method looks up the receiver
 * through target(), records the call in the engine call log under the receiver's method name, then
 * makes it; without a receiver it neither logs nor calls. Nothing is queued or kept: the call runs
 * on the caller's thread and has returned before the method does. Many methods spell these steps
 * out, others hand them to tell() as a lambda, and both follow the same order.
 */
#include "CNotifyDispatcher.h"

#include "CEngineCallLog.h"
#include "Framework.h"
#include "IFramework.h"
#include "IFrameworkNotify.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// Null when there is no framework or the framework has no receiver, so callers test the result
// before using it. The thread check is an assertion, gone in builds that disable those, and it
// passes when no application object exists yet.
IFrameworkNotify *target()
{
    // The window is told only on its own thread.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    // Asked for anew at each event and not cached, so a receiver that is replaced or removed
    // between two events is respected at the next one.
    IFramework *framework = GetFramework();
    return framework ? framework->getNotify() : nullptr;
}

const char kNotifyIface[] = "IFrameworkNotify";

// Logs the call with the given arguments, then makes it on the window, if there is one.
template <typename Call, typename... Logged>
void tell(const char *method, Call &&call, const Logged &...logged)
{
    // The lookup happens once, and the same non-null pointer goes to the lambda, which therefore
    // needs no check of its own. The logged values are worked out by the caller beforehand, even
    // when there is no receiver.
    if (IFrameworkNotify *notify = target()) {
        // Recorded before the call: if the receiver reacts by causing further events, their
        // entries follow the one that led to them. With no extra arguments, the entry has just the
        // interface and method names.
        CEngineCallLog::record(kNotifyIface, method, logged...);
        call(notify);
    }
}

} // namespace

void CNotifyDispatcher::selectionChanged(QList<CVDRootObject *> objs)
{
    if (IFrameworkNotify *notify = target()) {
        // The log gets the number of objects, not the list: a selection of three is recorded as 3.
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
        // Only the pointer's value is passed to the log; nothing is read from the object here.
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
        // The code is logged as its integer value, so renumbering the enum changes what new log
        // entries mean.
        CEngineCallLog::record(kNotifyIface, "OnObjectStateChanged", static_cast<void *>(obj), int(code), text);
        notify->OnObjectStateChanged(obj, code, text);
    }
}

// Returns the receiver's answer unchanged, or 0 without one; a caller cannot tell a missing
// receiver from one that answered 0.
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
        // Only the code is logged; the document and the text reach the receiver but not the log.
        CEngineCallLog::record(kNotifyIface, "OnDocumentChanged", int(code));
        notify->OnDocumentChanged(document, code, text);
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

// False stands both for a refusal by the receiver and for no receiver at all.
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

void CNotifyDispatcher::objectSettingsChanged(CVDRootObject *obj, const QString &settingsJson)
{
    if (IFrameworkNotify *notify = target()) {
        // The settings text goes to the log whole, so a long one makes an equally long argument
        // there.
        CEngineCallLog::record(kNotifyIface, "onObjectSettingsChanged", static_cast<void *>(obj), settingsJson);
        notify->onObjectSettingsChanged(obj, settingsJson);
    }
}

void CNotifyDispatcher::startEditObject(IVdPage *page, CVDRootObject *obj)
{
    // Capturing by reference is sound because tell() runs the lambda before it returns; a version
    // that stored or queued it would need copies. The page is passed on but not logged.
    tell("StartEditObject", [&](IFrameworkNotify *n) { n->StartEditObject(page, obj); }, static_cast<void *>(obj));
}

void CNotifyDispatcher::pathDrawFinished(CVDRootObject *obj)
{
    tell("onPathDrawFinished", [&](IFrameworkNotify *n) { n->onPathDrawFinished(obj); }, static_cast<void *>(obj));
}

void CNotifyDispatcher::strokeRecognized(IVdPage *page, CVDRootObject *obj, int flag, const QVector<QPointF> &stroke)
{
    // The log gets the number of points in place of the stroke itself.
    tell("onStrokeRecognize", [&](IFrameworkNotify *n) { n->onStrokeRecognize(page, obj, flag, stroke); },
         static_cast<void *>(obj), flag, stroke.size());
}

void CNotifyDispatcher::pageModeOne(IVdPage *page, qintptr value)
{
    tell("SetPageModeOne", [&](IFrameworkNotify *n) { n->SetPageModeOne(page, value); }, value);
}

void CNotifyDispatcher::clearPageModes()
{
    tell("ClearPageModes", [](IFrameworkNotify *n) { n->ClearPageModes(); });
}

// The receiver can write its results through both pointers. Without a receiver they are left
// untouched, so the caller should set the values it wants to fall back on beforehand. Only the
// axis is logged.
void CNotifyDispatcher::guidePositionText(int axis, double *position, QString *text)
{
    tell("GetGuidePositionText", [&](IFrameworkNotify *n) { n->GetGuidePositionText(axis, position, text); }, axis);
}

void CNotifyDispatcher::textEditingChanged(CVDRootObject *text, bool editing)
{
    tell("onTextEditingChanged", [&](IFrameworkNotify *n) { n->onTextEditingChanged(text, editing); },
         static_cast<void *>(text), editing);
}

void CNotifyDispatcher::textEditFinished(CVDRootObject *text)
{
    tell("onTextEditFinished", [&](IFrameworkNotify *n) { n->onTextEditFinished(text); }, static_cast<void *>(text));
}

void CNotifyDispatcher::textSelectionChanged(CVDRootObject *text, int start, int end)
{
    tell("onTextSelectionChanged", [&](IFrameworkNotify *n) { n->onTextSelectionChanged(text, start, end); },
         static_cast<void *>(text), start, end);
}

void CNotifyDispatcher::textHover(CVDRootObject *text, bool entered, bool horizontal)
{
    tell("onTextHover", [&](IFrameworkNotify *n) { n->onTextHover(text, entered, horizontal); },
         static_cast<void *>(text), entered, horizontal);
}

void CNotifyDispatcher::selectionInfoChanged(const QVariantMap &info)
{
    // From the whole map only the "pixels" entry is logged, as an integer; a map without that key
    // logs 0, while the receiver still gets the map as it is.
    tell("onSelectionInfoChanged", [&](IFrameworkNotify *n) { n->onSelectionInfoChanged(info); },
         info.value(QStringLiteral("pixels")).toInt());
}

void CNotifyDispatcher::selectionCopiedToImage(CVDRootObject *image)
{
    tell("onSelectionCopiedToImage", [&](IFrameworkNotify *n) { n->onSelectionCopiedToImage(image); },
         static_cast<void *>(image));
}

void CNotifyDispatcher::polygonDrawn(const QPolygon &corners, double angle)
{
    // The corners are logged as a count, so a polygon of four points gives 4, followed by the
    // angle.
    tell("onPolygonDrawn", [&](IFrameworkNotify *n) { n->onPolygonDrawn(corners, angle); }, corners.size(), angle);
}

void CNotifyDispatcher::cloneSourceMissing()
{
    tell("onCloneSourceMissing", [](IFrameworkNotify *n) { n->onCloneSourceMissing(); });
}
