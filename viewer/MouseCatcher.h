#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>

class QTimer;

// A small widget that follows the mouse cursor, placed above and to the right of it
// and kept inside the bound widget.
class MouseCatcher : public QWidget
{
    Q_OBJECT
public:
    using CursorSource = std::function<QPoint()>;

    MouseCatcher(QWidget *boundWidget, const QSize &size, int offset, QWidget *parent = nullptr);

    void setCursorSource(CursorSource source);
    void setFollowing(bool on);

private slots:
    void doMovePostion();

private:
    QPoint lastCursorPos;
    QWidget *boundWidget;
    QSize size;
    int offset;
    CursorSource cursor;
    QTimer *followTimer;
};
