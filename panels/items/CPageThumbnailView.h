#pragma once

#include <QQuickPaintedItem>

// "PageThumbView": one page of the current document painted as a rounded thumbnail at the
// item's own size, rendered anew on every paint. Every page-scene change of the main
// window repaints it, whatever the page.
class CPageThumbnailView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(int pageno READ pageno WRITE setPageno NOTIFY pageNoChanged)

public:
    explicit CPageThumbnailView(QQuickItem *parent = nullptr);

    int pageno() const { return m_pageno; }
    void setPageno(int pageno);

    void paint(QPainter *painter) override;

signals:
    void pageNoChanged();

public slots:
    void onNotifyUpdatePageScene(int pageno);

private:
    int m_pageno = 0;
};
