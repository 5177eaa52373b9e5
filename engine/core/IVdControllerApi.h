#pragma once

#include <QRect>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <QPointF>

class IDocument;
class IVdPage;
class QGraphicsView;
class QImageEx;
class QKeyEvent;

// The painter engine: brush strokes drawn into the document's painter object.
class IVdControllerApi
{
public:
    virtual ~IVdControllerApi() = default;
    virtual void setOption(int id, bool on) = 0;
    virtual bool loadResources() = 0;
    virtual void setParams(const QVariantMap &params, int flag, const QString &reserved) = 0;
    virtual QVariantMap getParams() = 0;
    virtual bool isBusy() = 0;
    virtual bool keyEvent(QKeyEvent *event) = 0;
    virtual bool statusQuery() = 0;
    virtual void onFocusLost(int reason) = 0;
    virtual void recognisedShape(const QVariant &docValue, bool flag, int kind,
                                 const QVector<QPointF> &shape, double score, int reserved) = 0;
    virtual void shutdown() = 0;
    virtual void release() = 0;
    virtual void onDocumentClosed(IDocument *document) = 0;
    virtual void onViewRemoved(QGraphicsView *view) = 0;
    virtual void refresh() = 0;
    virtual bool isEmpty() = 0;
    virtual bool renderImage(QGraphicsView *view, int layer, QImageEx &out, QRect rect, bool b1,
                             bool b2, double zoom) = 0;
    virtual bool isPainting() = 0;
    // A stroke is running on a layer of that page (of whichever document is in front).
    virtual bool isPaintingOn(const IVdPage *page) = 0;
    // A stroke in scene points with pressure 0–1, whatever device drew it. beginStroke and
    // strokeTo answer whether a stroke is running afterwards.
    virtual bool beginStroke(const QPointF &scenePos, double pressure) = 0;
    virtual bool strokeTo(const QPointF &scenePos, double pressure) = 0;
    virtual void endStroke() = 0;
};
