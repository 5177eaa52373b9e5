#pragma once

#include <QImage>
#include <QWidget>

class ThumbCatcher;

// A screen-sized, nearly invisible tool window that catches the next click, with the
// dragged picture following the cursor on it.
class CDragthumb : public QWidget
{
    Q_OBJECT

public:
    CDragthumb(const QImage &picture, QWidget *parent);
    ~CDragthumb() override;

    ThumbCatcher *catcher() const { return m_catcher; }

signals:
    void closeDrag();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    ThumbCatcher *m_catcher = nullptr;
};
