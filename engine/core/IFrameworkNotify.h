#pragma once

#include "EngineCodes.h"

#include <QList>
#include <QPointF>
#include <QPolygon>
#include <QString>
#include <QVariantMap>
#include <QVector>

class CBaseObject;
class CVDRootObject;
class IDocument;
class IVdPage;
class QGraphicsView;

// What the engine tells the window. Every call is made synchronously on the GUI thread
// from inside the engine operation that causes it. Bodies are empty so a window
// overrides only what it reacts to.
class IFrameworkNotify
{
public:
    virtual ~IFrameworkNotify() = default;

    virtual void NotifySelectionChanged(QList<CVDRootObject *> & /*objs*/) {}
    virtual void UpdateObjectMovable(IVdPage * /*page*/, CVDRootObject * /*obj*/) {}
    virtual void SetObjectZOrder(IVdPage * /*page*/, CVDRootObject * /*obj*/, int /*where*/) {}
    virtual QGraphicsView *GetView() { return nullptr; }
    virtual void OnObjectCreated(CVDRootObject * /*obj*/) {}
    virtual void OnObjectListRemoved(QList<CVDRootObject *> & /*objs*/) {}
    virtual void OnObjectRemoved(CVDRootObject * /*obj*/) {}
    virtual QString GetWord(const QString & /*id*/, const QString &def) { return def; }
    virtual void StartEditObject(IVdPage * /*page*/, CVDRootObject * /*obj*/) {}
    virtual void OnUpdateObjectList() {}
    virtual void onPathDrawFinished(CVDRootObject * /*obj*/) {}
    virtual void onCursorChanged(IVdPage * /*page*/, const QVariantMap & /*cursor*/) {}
    virtual void OnObjectStateChanged(CBaseObject * /*obj*/, ObjectState::Code /*code*/, const QString & /*text*/) {}
    virtual int notifyProgressChanged(int /*percent*/, int /*phase*/) { return 0; }
    virtual void notifyUndoRedoChanged(UndoHistory::Change /*kind*/, int /*index*/, int /*count*/) {}
    virtual void SetPageModeOne(IVdPage * /*page*/, qintptr /*value*/) {}
    virtual void SetPageModeTwo(IVdPage * /*page*/, qintptr /*value*/) {}
    virtual void SetPageModeThree(IVdPage * /*page*/, qintptr /*value*/) {}
    virtual void ClearPageModes() {}
    virtual void OnDocumentChanged(IDocument * /*document*/, DocumentChange::Code /*code*/, const QString & /*text*/) {}
    virtual void GetGuidePositionText(int /*axis*/, double * /*pos*/, QString * /*text*/) {}
    virtual void onStrokeRecognize(IVdPage * /*page*/, CVDRootObject * /*obj*/, int /*flag*/,
                                   const QVector<QPointF> & /*stroke*/) {}

    // The current document's undo stack did, undid or redid a step with this code.
    virtual void onUndoRedoApplied(UndoStep::Kind /*step*/, UndoId::Code /*code*/) {}
    virtual void onPageSwitched() {}
    // A page was inserted, removed or moved.
    virtual void onPageListChanged() {}
    virtual void onDocumentResized() {}
    virtual void onFileModifiedChanged(bool /*modified*/) {}
    virtual void onObjectFlagChanged(CVDRootObject * /*obj*/, ObjectFlag::Kind /*flag*/) {}
    // The painter has no layer with pixels to paint on; true when the window made one.
    virtual bool onPainterLayerRequested() { return false; }
    virtual void onBezierCursorChanged(int /*cursor*/) {}
    virtual void onImageProgress(int /*percent*/) {}
    // The focus blur region in the picture's pixels, and the picture's width.
    virtual void onFocusBlurSizes(int /*outerWidth*/, int /*outerHeight*/, int /*innerWidth*/, int /*innerHeight*/,
                                  int /*imageWidth*/) {}
    virtual void onFocusBlurOffset(float /*x*/, float /*y*/) {}
    // The blur guide's handles, in percent of the picture's frame.
    virtual void onGmicBlurCentreMoved(double /*x*/, double /*y*/) {}
    virtual void onGmicCircleMoved(double /*centreX*/, double /*centreY*/, double /*radiusX*/, double /*radiusY*/) {}
    virtual void onSoundPlayStateChanged(CVDRootObject * /*sound*/, bool /*playing*/) {}
    // Settings of an object took values: settingsJson is {"settings":[{"id":…,"value":…},…]}.
    virtual void onObjectSettingsChanged(CVDRootObject * /*obj*/, const QString & /*settingsJson*/) {}

    // A text object started or stopped taking typed input.
    virtual void onTextEditingChanged(CVDRootObject * /*text*/, bool /*editing*/) {}
    // Editing of a text object ended; its content is final.
    virtual void onTextEditFinished(CVDRootObject * /*text*/) {}
    // The caret or the selection of the text being edited moved (character positions).
    virtual void onTextSelectionChanged(CVDRootObject * /*text*/, int /*start*/, int /*end*/) {}
    // The pointer entered (true) or left the text being edited.
    virtual void onTextHover(CVDRootObject * /*text*/, bool /*entered*/, bool /*horizontal*/) {}
    // The selection region changed: its pixel count, share, position, size and picked colour,
    // under the keys the window's selection information carries.
    virtual void onSelectionInfoChanged(const QVariantMap & /*info*/) {}
    // The selection's pixels became a new image object on the page.
    virtual void onSelectionCopiedToImage(CVDRootObject * /*image*/) {}
    // The shape tool closed a polygon: its corners in page coordinates and its angle.
    virtual void onPolygonDrawn(const QPolygon & /*corners*/, double /*angle*/) {}
    // The clone brush was used before Alt+click chose its source.
    virtual void onCloneSourceMissing() {}
};
