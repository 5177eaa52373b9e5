#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>

class CBaseObject;
class CVDRootObject;
class QMouseEvent;
class QPainter;

// The editing page's work area: its background, the ruler strips along the top and the
// left of the canvas view (scales, the cursor's place, the current object's extent), the
// corner that steps the ruler unit, and guide lines dragged out of the strips.
class CDrawPanel : public QQuickPaintedItem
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

    void paint(QPainter *painter) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static bool rulersActive();
    // The item's unit text: empty for pixels, else the settings' unit.
    void readUnit();
    void paintRulers(QPainter *painter);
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
};
