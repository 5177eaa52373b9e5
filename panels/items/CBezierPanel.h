#pragma once

#include "CCubicSplineData.h"
#include "CSplineKeysDspHelper.h"

#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVector>

#include <array>

// The tone-curve editor: five curves (composite, then up to four channels) drawn over the
// current channel's histogram, edited with the mouse, handed out as 256-entry tables for
// the image-curve command or as curve-layer parameters.
class CBezierPanel : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(int border READ border WRITE setBorder)

public:
    static constexpr int Curves = 5;
    static constexpr int Levels = 256;

    explicit CBezierPanel(QQuickItem* parent = nullptr);

    int border() const { return m_border; }
    void setBorder(int border) { m_border = border; }

    Q_INVOKABLE void doImageCurve(const QString& action, const QString& closeQmlName = QString());
    Q_INVOKABLE void setImageCurve(const QVector<QList<QPointF>>& keyNodes);
    Q_INVOKABLE void setRGBChannel(int nIndex);
    Q_INVOKABLE void init();
    Q_INVOKABLE void initWithJsonParam(const QString& jsonparam);
    Q_INVOKABLE QString getJsonParam() const;
    Q_INVOKABLE void initCurveImage();
    Q_INVOKABLE void reset();

    // Output level per input level of curve i, clamped to 0-255.
    QByteArray lookupTable(int curve) const;
    int currentChannel() const { return m_currentChannel; }
    int selectedKey() const { return m_selectedKey; }
    QRect plotRect() const { return m_plotRect; }
    const CCubicSplineData& curve(int i) const { return m_curves[i]; }
    // Item point of a plot point, and back.
    QPoint toItem(const QPoint& plot) const;
    QPoint toPlot(const QPointF& item) const;

    void paint(QPainter* painter) override;

signals:
    void curveChanged(bool bDraging);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void resetCurves();
    void fillHistograms();
    int hitKeyNode(const QPointF& itemPoint) const;
    bool cmykDocument() const;
    QColor channelColour(int channel) const;

    int m_border = 0;
    bool m_pressed = false;
    bool m_initialised = false;
    QRect m_plotRect;
    // The curve as given, while the plot has had no room to hold it.
    QString m_pendingJson;
    std::array<CCubicSplineData, Curves> m_curves;
    int m_currentChannel = 0;
    int m_selectedKey = -1;
    CSplineKeysDspHelper m_labels;
    std::array<std::array<int, Levels>, Curves> m_histograms {};
};
