#pragma once

#include "IVdControllerApi.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QStringList>

class CVDRootObject;
class QGraphicsItem;

// The painter engine: round dabs straight into the painter object's pixels. Each stroke
// (press to release) is one undo step holding the exact before and after pixels of the
// rectangle it touched.
class CPainterEngine : public IVdControllerApi
{
public:
    CPainterEngine(const QString &painterPath, const QString &appPath);
    ~CPainterEngine() override;

    void setOption(int id, bool on) override;
    bool loadResources() override;
    void setParams(const QVariantMap &params, int flag, const QString &reserved) override;
    QVariantMap getParams() override;
    bool isBusy() override { return m_stroking; }
    bool keyEvent(QKeyEvent *event) override;
    bool statusQuery() override;
    void onFocusLost(int reason) override;
    void recognisedShape(const QVariant &docValue, bool flag, int kind, const QVector<QPointF> &shape, double score,
                         int reserved) override;
    void shutdown() override;
    void release() override;
    void onDocumentClosed(IDocument *document) override;
    void onViewRemoved(QGraphicsView *view) override;
    void refresh() override {}
    bool isEmpty() override { return true; }
    bool renderImage(QGraphicsView *view, int layer, QImageEx &out, QRect rect, bool b1, bool b2,
                     double zoom) override;
    bool isPainting() override { return m_stroking; }
    bool handleEvent(QEvent *event) override;

    // Scripted strokes (also what the event handler calls): page coordinates, pressure 0–1.
    bool beginStroke(const QPointF &scenePos, double pressure);
    void strokeTo(const QPointF &scenePos, double pressure);
    void endStroke();

    QStringList presetNames() const { return m_presets; }

private:
    // m_object while it still exists; a stroke whose object went ends without a record.
    CVDRootObject *liveObject();
    CVDRootObject *target() const;
    QPointF toPixels(const QPointF &scenePos) const;
    void dab(const QPointF &pixelPos, double pressure);

    QString m_painterPath;
    QVariantMap m_params;
    QStringList m_presets;
    QMap<int, bool> m_options;
    bool m_stroking = false;
    CVDRootObject *m_object = nullptr;
    QPointer<QObject> m_objectGuard; // a stroke spans events: the object may go meanwhile
    QImage m_before;
    QRect m_dirty;
    QPointF m_last;
    double m_lastPressure = 1.0;
    double m_carry = 0.0;
};
