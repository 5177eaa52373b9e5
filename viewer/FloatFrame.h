#pragma once

#include <QBasicTimer>
#include <QList>
#include <QWidget>

#include <functional>

// A hover area over the picture that shows its group of widgets (the floating button
// bars) while the mouse is over it and hides them when it leaves or is disabled.
class FloatFrame : public QWidget
{
    Q_OBJECT
public:
    using CursorSource = std::function<QPoint()>;

    explicit FloatFrame(QWidget *parent = nullptr);

    // The cursor's screen position; replaceable so that tests place the mouse.
    void setCursorSource(CursorSource source) { cursor = std::move(source); }

    const QList<QWidget *> &managedWidgets() const { return widgets; }
    bool isFrameEnabled() const { return enabledFlag; }
    void setFillBackground(bool fill) { fillBackground = fill; }

signals:
    void mouseClicked();

public slots:
    void addWidget(QWidget *w);
    void cancelWidget(QWidget *w);
    void setHideInterval(int msec);
    void setExpireInterval(int msec);
    void set_enabled(bool enabled);
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *e) override;
    void hideAll();
    void showAll();

private:
    bool mouseOver() const;

    int hideInterval = 0;
    int expireInterval = 0;
    bool fillBackground = false;
    bool enabledFlag = true;
    QList<QWidget *> widgets;
    QBasicTimer hideTimer;
    bool pressed = false;
    CursorSource cursor;
};
