#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

// "PnImage": a picture from any source the main window's image loader serves (its own
// provider addresses, the document thumbnail, a file), stretched or fitted.
class PnImage : public QQuickPaintedItem
{
    Q_OBJECT
    // The writers emit no change signal; a source equal to the current one loads nothing.
    Q_PROPERTY(QString imgSrc READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)

public:
    // As QML's Image fill modes; only PreserveAspectFit is treated specially.
    enum { Stretch = 0, PreserveAspectFit = 1 };

    explicit PnImage(QQuickItem *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    int fillMode() const { return m_fillMode; }
    void setFillMode(int mode);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void fillModeChanged();

private:
    QImage m_image;
    QString m_source;
    int m_fillMode = Stretch;
};
