#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class IVdPage;
class QGraphicsScene;

// A page of the document in front as its export draws it, scaled into the widget and
// centred: what a list of pages shows of a page, without the canvas's handles, frames or
// guides. It draws anew shortly after the page's scene reports a change.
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
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawAgain();

    QString m_guid;
    QPointer<QGraphicsScene> m_scene;
    QImage m_picture;
    bool m_stale = true;
    // Changes come in bursts (every dab of a stroke): one picture for each burst.
    QTimer m_settle;
};
