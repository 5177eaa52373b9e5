#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class CPageCompositor;
struct PageChange;
class IVdPage;

// A page of the document in front as its export draws it, scaled into the widget and
// centred: what a list of pages shows of a page, without the canvas's handles, frames or
// guides. Shortly after the page's picture changes it repaints what the change touched, from
// the tiles the page's compositor keeps at the row's scale.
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
    // page scaled into box, aspect kept, as renderPageImage(box, true) draws it: from its
    // compositor's tiles where its scene has one.
    static QImage pagePicture(IVdPage *page, const QSize &box);
    // The one way a picture of a page follows its page's compositor: receiver hears every
    // change of page's picture through onChange, and nothing more from followed, the
    // compositor it heard before, which becomes page's (null for no page or no scene).
    static void followCompositor(IVdPage *page, QPointer<CPageCompositor> &followed, QObject *receiver,
                                 const std::function<void(const PageChange &)> &onChange);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawAgain();
    // Puts m_shown where the picture of the page in front lies, or hides it.
    void place();
    void paintShown();
    // Follows the changes of page's picture, and of no other page.
    void follow(IVdPage *page);
    void pageChanged(const PageChange &change);
    // Repaints the widget where the changes since the last repaint lie.
    void showChanges();

    // Where the picture lies, opaque: a change repaints it alone, not the list around it.
    QWidget *m_shown;
    QString m_guid;
    QPointer<CPageCompositor> m_compositor;
    // The page's rectangle the shown picture was placed for.
    QRectF m_placedFor;
    // What changed on the page (page coordinates) and is not yet repainted on the widget.
    QRectF m_unshown;
    // Changes come in bursts (every dab of a stroke): one repaint for each burst, and one
    // more at rest, when what a stroke composed provisionally is composed again.
    QTimer m_settle;
    QTimer m_rest;
};
