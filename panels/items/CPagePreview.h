#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

class CPageCompositor;
struct PageChange;
class IVdPage;

// A page of the document in front as its export draws it, scaled into the widget and
// centred: what a list of pages shows of a page, without the canvas's handles, frames or
// guides. Shortly after the page's picture changes it draws again what the change touched.
class CPagePreview : public QWidget
{
    Q_OBJECT

public:
    explicit CPagePreview(QWidget *parent = nullptr);

    // Shows page, known by its guid from now on; null shows nothing.
    void showPage(IVdPage *page);
    QString pageGuid() const { return m_guid; }
    // The picture shown, at the widget's size; null while the page is not in front.
    QImage picture();

    // The page of the document in front whose guid is guid, or null.
    static IVdPage *pageInFront(const QString &guid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawAgain();
    // Puts m_shown where the picture of the page in front lies, or hides it.
    void place();
    void paintShown();
    void pageChanged(const PageChange &change);
    // Repaints the widget where the changes since the last repaint lie.
    void showChanges();
    // Page coordinates onto the picture's pixels, as the whole picture was drawn.
    QTransform pageToPicture() const;
    // Draws the page's area into the picture again, and no more.
    void drawPart(IVdPage *page, const QRectF &area);

    // Where the picture lies, opaque: a change repaints it alone, not the list around it.
    QWidget *m_shown;
    QString m_guid;
    QPointer<CPageCompositor> m_compositor;
    QImage m_picture;
    // The page's rectangle the picture was drawn of.
    QRectF m_pictureOf;
    bool m_stale = true;
    // What changed on the page (page coordinates): not yet drawn into the picture, and not yet
    // repainted on the widget.
    QRectF m_undrawn;
    QRectF m_unshown;
    // Changes come in bursts (every dab of a stroke): one repaint for each burst.
    QTimer m_settle;
    QTimer m_rest;
};
