#pragma once

#include <QFrame>
#include <QRect>

// A grey outline over the whole desktop, shown while a maximised window is dragged to
// the top edge: dropping it there maximises the window again.
class CBackFrame : public QFrame
{
public:
    explicit CBackFrame(QWidget *parent = nullptr);

    void showFullDesktop();
    QRect outline() const { return rect; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect rect;
};
