#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QVariantMap>
#include <QVector>

class CBaseObject;
class CVDRootObject;
class QGraphicsView;

// What the engine tells the window. Every call is made synchronously on the GUI thread
// from inside the engine operation that causes it. Bodies are empty so a window
// overrides only what it reacts to.
class IFrameworkNotify
{
public:
    virtual ~IFrameworkNotify() = default;

    virtual bool NotifyEvent(int /*type*/, int /*param*/, void * /*data*/, int /*code*/) { return false; }
    virtual void NotifySelectionChanged(QList<CVDRootObject *> & /*objs*/) {}
    virtual void UpdateObjectMovable(void * /*page*/, CVDRootObject * /*obj*/) {}
    virtual void SetObjectZOrder(void * /*page*/, CVDRootObject * /*obj*/, int /*where*/) {}
    virtual void NotifyReserved4() {}
    virtual void NotifyReserved5() {}
    virtual QGraphicsView *GetView() { return nullptr; }
    virtual void OnObjectCreated(CVDRootObject * /*obj*/) {}
    virtual void OnObjectListRemoved(QList<CVDRootObject *> & /*objs*/) {}
    virtual void OnObjectRemoved(CVDRootObject * /*obj*/) {}
    virtual QString GetWord(const QString & /*id*/, const QString &def) { return def; }
    virtual void StartEditObject(void * /*page*/, CVDRootObject * /*obj*/) {}
    virtual void OnUpdateObjectList() {}
    virtual void eventNotify(CVDRootObject * /*obj*/, const QString & /*name*/, const QVariantMap & /*params*/) {}
    virtual void onPathDrawFinished(CVDRootObject * /*obj*/) {}
    virtual void onCursorChanged(void * /*page*/, void * /*reserved*/, const QVariantMap & /*cursor*/) {}
    virtual void NotifyReserved16() {}
    virtual void OnObjectStateChanged(CBaseObject * /*obj*/, int /*code*/, const QString & /*text*/) {}
    virtual int notifyProgressChanged(void * /*reserved*/, int /*percent*/, int /*phase*/) { return 0; }
    virtual void notifyUndoRedoChanged(int /*kind*/, int /*index*/, int /*count*/) {}
    virtual void NotifyReserved20() {}
    virtual void SetPageModeOne(void * /*page*/, qintptr /*value*/) {}
    virtual void SetPageModeTwo(void * /*page*/, qintptr /*value*/) {}
    virtual void SetPageModeThree(void * /*page*/, qintptr /*value*/) {}
    virtual void ClearPageModes() {}
    virtual void OnDocumentChanged(void * /*document*/, int /*code*/, const QString & /*text*/) {}
    virtual void GetGuidePositionText(int /*axis*/, double * /*pos*/, QString * /*text*/) {}
    virtual bool AlwaysTrue() { return true; }
    virtual void NotifyReserved28() {}
    virtual void onStrokeRecognize(void * /*page*/, CVDRootObject * /*obj*/, int /*flag*/,
                                   const QVector<QPointF> & /*stroke*/) {}
};
