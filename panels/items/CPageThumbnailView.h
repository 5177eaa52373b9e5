#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>

class CPageCompositor;

// "PageThumbView": one page of the current document painted as a rounded thumbnail at the
// item's own size, from the tiles its page's compositor keeps at that scale. Every page-scene
// change of the main window repaints it, whatever the page, and so does any change of its
// page's picture (a colour tried on the page, a stroke) once the change has settled. Given
// the page's guid, it paints that page only while it belongs to the document in front, and
// nothing else.
class CPageThumbnailView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(int pageno READ pageno WRITE setPageno NOTIFY pageNoChanged)
    Q_PROPERTY(QString pageGuid READ pageGuid WRITE setPageGuid NOTIFY pageGuidChanged)

public:
    explicit CPageThumbnailView(QQuickItem *parent = nullptr);

    int pageno() const { return m_pageno; }
    void setPageno(int pageno);
    QString pageGuid() const { return m_pageGuid; }
    void setPageGuid(const QString &guid);

    void paint(QPainter *painter) override;

signals:
    void pageNoChanged();
    void pageGuidChanged();

public slots:
    void onNotifyUpdatePageScene(int pageno);

protected:
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // Follows the picture of the page the item shows now.
    void followPage();

    int m_pageno = 0;
    QString m_pageGuid;
    QPointer<CPageCompositor> m_compositor;
    // Changes come in bursts (every dab of a stroke): one repaint for each burst.
    QTimer m_settle;
};
