#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QString>

class CBaseObject;
class CRulerStrip;
class CVDRootObject;
class QMouseEvent;
class QPainter;

// The editing page's work area: its background, the ruler strips along the top and the
// left of the canvas view (scales, the cursor's place, the current object's extent), the
// corner that steps the ruler unit, and guide lines dragged out of the strips.
// The background is a plain fill and only the strips are pictures: the canvas view covers
// the rest, and a picture of the whole area would be drawn again with every frame.
class CDrawPanel : public QQuickItem
{
    Q_OBJECT

public:
    explicit CDrawPanel(QQuickItem *parent = nullptr);

    Q_INVOKABLE void invalidate();

    void setCurrentObject(CVDRootObject *object);
    // A global screen position, or null to repaint only.
    void updateCursorPos(const QPoint *globalPos);
    void getGuidePositionText(int direction, double *position, QString *text);

    // The unit after `unit` in the corner's cycle; unknown texts start over at "px".
    static QString nextRulerUnit(const QString &unit);
    // Pixels per unit at a document resolution (zero or negative means 300, never below 30).
    static double pixelsPerUnit(const QString &unit, int dpi);

    int rulerWidth() const { return m_rulerWidth; }
    int rulerHeight() const { return m_rulerHeight; }
    QString unitText() const { return m_unit; }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static bool rulersActive();
    // The item's unit text: empty for pixels, else the settings' unit.
    void readUnit();
    void paintRulers(QPainter *painter);
    // Shows or hides the strips as the rulers are on or off, and draws them again.
    void refreshStrips();
    int documentDpi() const;

    QColor m_background{47, 47, 47};
    QString m_unit;
    int m_zeroX = 0;
    int m_zeroY = 0;
    QPointF m_cursor{-1, -1};
    int m_rulerWidth = 0;
    int m_rulerHeight = 0;
    bool m_pressed = false;
    bool m_horizontalArmed = false;
    bool m_verticalArmed = false;
    bool m_guideCreated = false;
    int m_guideId = -1;
    // The object may go while the panel keeps it: never a raw pointer across events.
    QPointer<CBaseObject> m_currentObject;
    CRulerStrip *m_topStrip = nullptr;
    CRulerStrip *m_leftStrip = nullptr;
};
