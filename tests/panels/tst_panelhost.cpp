#include "CMultiPageController.h"
#include "CObjectListModel.h"
#include "IPanelHost.h"
#include "PanelItemHost.h"
#include "PnImage.h"

#include <QPainter>
#include <QtTest>

namespace {

// The window as a panel sees it: page calls are recorded, every picture is a red square.
class RecordingHost : public IPanelHost
{
public:
    QStringList calls;

    void movePages(const QList<int> &pages, int slot) override
    {
        // Only the first page is recorded, and value(0) reads as 0 for an empty list:
        // movePages({0}, 3) becomes "movePages 0 3".
        calls << QStringLiteral("movePages %1 %2").arg(pages.value(0)).arg(slot);
    }
    void deletePage(int index) override { calls << QStringLiteral("deletePage %1").arg(index); }
    QImage requestAnyImage(const QString &source) override
    {
        calls << QStringLiteral("requestAnyImage ") + source;
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        return picture;
    }
};

QString pageOrder(CMultiPageController &pages)
{
    QStringList order;
    for (int i = 0; i < pages.getMultiPageModel()->length(); ++i)
        order << pages.getMultiPageModel()->get(i, QStringLiteral("page_no")).toString();
    return order.join(' ');
}

QRgb paintedCentre(PnImage &item)
{
    // The canvas starts transparent, so an alpha of 0 at the centre means that the item drew
    // nothing there.
    QImage canvas(8, 8, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    item.paint(&painter);
    painter.end();
    return canvas.pixel(4, 4);
}

} // namespace

// The panels without a window: a stand-in host takes the window's calls, and no host means
// no window to act on.
class TestPanelHost : public QObject
{
    Q_OBJECT

private slots:
    void pageListActsOnItsHost_data()
    {
        QTest::addColumn<bool>("withHost");
        QTest::newRow("host") << true;
        QTest::newRow("no window") << false;
    }

    void pageListActsOnItsHost()
    {
        QFETCH(bool, withHost);
        RecordingHost host;
        CMultiPageController pages;
        if (withHost)
            pages.setHost(&host);
        // Three pages make 3 the last valid slot, the one behind page 2; slot 4, page 3 and index
        // -1 all lie outside.
        for (int i = 0; i < 3; ++i)
            pages.addPage(i, 1.0);

        pages.movePages({0}, 3);
        pages.deletePage(1);
        // Out of range: nothing is asked.
        pages.movePages({0}, 4);
        pages.movePages({3}, 0);
        pages.deletePage(-1);
        // The rows follow the document, which the host changes.
        QCOMPARE(pageOrder(pages), QStringLiteral("0 1 2"));
        const QStringList asked = withHost ? QStringList{"movePages 0 3", "deletePage 1"} : QStringList();
        QCOMPARE(host.calls, asked);

        // The last page stays.
        pages.clearPages();
        pages.addPage(0, 1.0);
        host.calls.clear();
        // Index 0 is in range here, so only the rule about the last page can hold the call back.
        pages.deletePage(0);
        QVERIFY(host.calls.isEmpty());
    }

    void itemPicturesComeFromTheItemHost()
    {
        RecordingHost host;
        PanelItemHost::set(&host);
        PnImage shown;
        shown.setSize(QSizeF(8, 8));
        shown.setSource(QStringLiteral("image://thumb/1"));
        // The host is gone before the item is painted below, so the picture has to be fetched by
        // setSource and kept in the item.
        PanelItemHost::set(nullptr);
        QCOMPARE(host.calls, QStringList{"requestAnyImage image://thumb/1"});
        QCOMPARE(paintedCentre(shown), QColor(Qt::red).rgba());

        PnImage withoutWindow;
        withoutWindow.setSize(QSizeF(8, 8));
        withoutWindow.setSource(QStringLiteral("image://thumb/2"));
        QCOMPARE(qAlpha(paintedCentre(withoutWindow)), 0);
        QCOMPARE(host.calls.size(), 1);
    }
};

QTEST_MAIN(TestPanelHost)
#include "tst_panelhost.moc"
