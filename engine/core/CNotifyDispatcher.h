/*
 * Gives engine code one set of static calls for reporting what happened, so a caller needs neither
 * an instance nor a pointer to the window. A call carries the object, page or plain values
 * concerned, and where one call covers several cases an enum value tells them apart. Calls go one
 * way, except that progressChanged and painterLayerRequested hand a result back and
 * guidePositionText takes pointers through which values can be changed.
 */
#pragma once

#include "EngineCodes.h"

#include <QList>
#include <QPointF>
#include <QPolygon>
#include <QString>
#include <QVariantMap>
#include <QVector>

// Forward declarations are enough because these types appear here only as pointers; code that uses
// their members must include their headers.
class CBaseObject;
class CVDRootObject;
class IDocument;
class IVdPage;

// Sends the engine's notifications to the registered window (none → nothing is sent)
// and records each call in the call log.
class CNotifyDispatcher
{
public:
    // QList shares its data, so passing it by value copies neither the objects nor, until someone
    // changes it, the array of pointers.
    static void selectionChanged(QList<CVDRootObject *> objs);
    static void objectCreated(CVDRootObject *obj);
    static void objectListRemoved(QList<CVDRootObject *> objs);
    static void objectRemoved(CVDRootObject *obj);
    static void updateObjectList();
    static void objectStateChanged(CBaseObject *obj, ObjectState::Code code, const QString &text = QString());
    static int progressChanged(int percent, int phase);
    static void undoRedoChanged(UndoHistory::Change kind, int index, int count);
    static void documentChanged(IDocument *document, DocumentChange::Code code, const QString &text = QString());

    static void undoRedoApplied(UndoStep::Kind step, UndoId::Code code);
    static void pageSwitched();
    static void pageListChanged();
    static void documentResized();
    static void fileModifiedChanged(bool modified);
    static void objectFlagChanged(CVDRootObject *obj, ObjectFlag::Kind flag);
    // False without a window or when it made no layer.
    static bool painterLayerRequested();
    static void bezierCursorChanged(int cursor);
    static void imageProgress(int percent);
    // Five plain ints in a row: the compiler accepts them in any order, so callers must keep outer
    // before inner and width before height.
    static void focusBlurSizes(int outerWidth, int outerHeight, int innerWidth, int innerHeight, int imageWidth);
    static void focusBlurOffset(float x, float y);
    static void gmicBlurCentreMoved(double x, double y);
    static void gmicCircleMoved(double centreX, double centreY, double radiusX, double radiusY);
    static void soundPlayStateChanged(CVDRootObject *sound, bool playing);
    static void objectSettingsChanged(CVDRootObject *obj, const QString &settingsJson);

    static void startEditObject(IVdPage *page, CVDRootObject *obj);
    static void pathDrawFinished(CVDRootObject *obj);
    static void strokeRecognized(IVdPage *page, CVDRootObject *obj, int flag, const QVector<QPointF> &stroke);
    static void pageModeOne(IVdPage *page, qintptr value);
    static void clearPageModes();
    static void guidePositionText(int axis, double *position, QString *text);

    static void textEditingChanged(CVDRootObject *text, bool editing);
    static void textEditFinished(CVDRootObject *text);
    static void textSelectionChanged(CVDRootObject *text, int start, int end);
    static void textHover(CVDRootObject *text, bool entered, bool horizontal);
    static void selectionInfoChanged(const QVariantMap &info);
    static void selectionCopiedToImage(CVDRootObject *image);
    static void polygonDrawn(const QPolygon &corners, double angle);
    static void cloneSourceMissing();
};
