#pragma once

#include <QGraphicsScene>

class CPageCompositor;
class QPaintDevice;
class IVdPage;

// The scene of a page: wherever it is painted (its views, renders of it) the page's picture
// (background and objects, composed as exports compose them) behind the items that are not
// the page's objects (selection handles, frames), the visible guides of its document over
// them; the page's objects draw nothing of their own there. Outside the page the view's own
// background shows.
class CVdPageScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit CVdPageScene(IVdPage *page, QObject *parent = nullptr);
    ~CVdPageScene() override;

    CPageCompositor *compositor() const { return m_compositor; }
    // Whether the scene is being painted onto device (a view, or a render of the scene),
    // the page's picture already under its items.
    bool paintsPictureOn(const QPaintDevice *device) const { return device && device == m_pictureDevice; }

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    IVdPage *m_page;
    CPageCompositor *m_compositor; // a child
    const QPaintDevice *m_pictureDevice = nullptr;
};
