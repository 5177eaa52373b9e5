#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QTimer>
#include <QWidget>

// The half-transparent picture of a drag preview; it follows the cursor.
class ThumbCatcher : public QWidget
{
    Q_OBJECT

public:
    // At most this many pixels wide or high when shown.
    static constexpr int MaxShownSize = 110;
    static constexpr int FollowIntervalMs = 50;

    ThumbCatcher(const QImage &picture, QWidget *parent);
    ~ThumbCatcher() override;

    QPixmap pixmap() const { return m_pixmap; }

public slots:
    void doMovePostion();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint m_lastPos;
    QWidget *m_parentWidget = nullptr;
    QTimer m_followTimer;
    QPixmap m_pixmap;
};
