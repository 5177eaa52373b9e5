#pragma once

#include <QGraphicsScene>

class IVdPage;

// The scene of a page: the page rectangle filled with the page's background behind the
// items, the visible guides of its document over them. Outside the page the view's own
// background shows.
class CVdPageScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit CVdPageScene(IVdPage *page, QObject *parent = nullptr);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    IVdPage *m_page;
};
