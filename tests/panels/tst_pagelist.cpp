/*
 * Checks the page list and several painted items against a main window that records page calls and
 * hands out plain pictures. The controllers come from the application instance and forward
 * accepted requests to the window, so tests read both the recorded calls and the model rows. One
 * window and one set of services live for the whole run: initTestCase builds them in a fixed
 * order, cleanupTestCase takes them down, and between tests only the call log is cleared. Tests
 * must therefore fill the page rows themselves and put back or set the picture size they need. The
 * painted items are mostly drawn straight into images whose pixels are then examined.
 */
#include "CDragthumb.h"
#include "CLayerController.h"
#include "CMultiPageController.h"
#include "CPageBgProp.h"
#include "CObjectListModel.h"
#include "CPageThumbnailView.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDMainWindow.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PlatformPaths.h"
#include "StartUp.h"
#include "TestHelpers.h"
#include "ThumbCatcher.h"
#include "PnImage.h"
#include "VdQrcode.h"

#include <QAbstractItemModelTester>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// The window as the page list and the drag preview see it: page calls are recorded and
// every picture is a 400 x 100 opaque one.
class PageListWindow : public CVDMainWindow
{
public:
    using CVDMainWindow::releaseQmlViews;
    // One text for each page call, in call order; emptied before every test function and data row.
    QStringList calls;
    // Tests change this to steer the next pictures. An empty size makes the window deliver a null
    // image, which stands for a picture that cannot be loaded.
    QSize pictureSize{400, 100};

    // Records the first page and the slot without calling the base class, so no document changes
    // and the test sees just the request. An empty list would be recorded as page 0, the default
    // of value().
    void movePages(const QList<int> &pages, int slot) override
    {
        calls << QStringLiteral("movePages %1 %2").arg(pages.value(0)).arg(slot);
    }
    void deletePage(int index) override { calls << QStringLiteral("deletePage %1").arg(index); }
    void copyPage(int index) override { calls << QStringLiteral("copyPage %1").arg(index); }
    int anyImageLoads = 0;
    QImage requestAnyImage(const QString &source) override
    {
        // Counted before the source is examined, so file loads count as well as the made-up
        // pictures.
        ++anyImageLoads;
        // Files go to the window's own loader.
        if (source.startsWith(QLatin1Char('/')))
            return CVDMainWindow::requestAnyImage(source);
        if (pictureSize.isEmpty())
            return QImage();
        QImage image(pictureSize, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }
};

// The text zbarimg reads from the picture, or empty.
QString decodeQrCode(const QImage &picture)
{
    // Removed with its content when the function returns, so the picture exists only as long as
    // the decoder needs it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    if (!picture.save(path))
        return QString();
    QProcess zbar;
    // With --raw the output is the bare text without the code type in front, and -q drops the
    // summary, so the output can be compared directly.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    // Also false when the program cannot be started, so a missing tool and a run of over 20
    // seconds both end as an empty text.
    if (!zbar.waitForFinished(20000))
        return QString();
    // The trimming drops the line end the tool adds. Blanks at either end of the encoded text
    // would be lost too.
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// The item painted over white with a margin, as a page shows it.
QImage paintedOnWhite(QQuickPaintedItem &item, int margin)
{
    // The margin is added on both sides: an item of 300 with a margin of 40 gives 380 pixels. QR
    // readers need this light border to find the code.
    QImage picture(int(item.width()) + 2 * margin, int(item.height()) + 2 * margin, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.translate(margin, margin);
    // Called directly, without a window or scene graph, so the result does not depend on frame
    // timing.
    item.paint(&painter);
    return picture;
}

// The rectangle of the pixels that are not transparent.
QRect paintedRect(const QImage &picture)
{
    // Starts as a null rectangle, and uniting with one returns the other operand, so the first
    // visible pixel sets the start. A picture without visible pixels returns QRect().
    QRect painted;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Grows a bounding rectangle: holes inside the painted area do not show in the result.
            if (qAlpha(picture.pixel(x, y)) > 0)
                painted |= QRect(x, y, 1, 1);
        }
    }
    return painted;
}

// Counts the paint calls and still paints as the real item does, so repaint requests can be
// observed from outside.
class CountingThumb : public CPageThumbnailView
{
public:
    int paints = 0;
    void paint(QPainter *painter) override
    {
        ++paints;
        CPageThumbnailView::paint(painter);
    }
};

class TestPageList : public QObject
{
    Q_OBJECT

    std::unique_ptr<PageListWindow> m_window;

    // Asked for anew each time, as the application instance owns the controller; it is only usable
    // between initTestCase and cleanupTestCase.
    CMultiPageController *pages() { return CVDAppInstance::GetInstance()->getMultiPageController(); }

    // Page i gets the aspect ratio 1.0 + i, so page 1 has 2.0. Old rows go first because the
    // controller is shared by all tests.
    void fillPages(int count)
    {
        pages()->clearPages();
        for (int i = 0; i < count; ++i)
            pages()->addPage(i, 1.0 + i);
    }

    // Joins the page numbers in row order, as in "0 1 2", so that a single comparison covers every
    // row.
    QString pageOrder()
    {
        QStringList order;
        for (int i = 0; i < pages()->getMultiPageModel()->length(); ++i)
            order << pages()->getMultiPageModel()->get(i, "page_no").toString();
        return order.join(' ');
    }

private slots:
    void initTestCase()
    {
        // Switches the standard locations to test directories before any service starts, which
        // keeps the user's own settings and data out of the run.
        QStandardPaths::setTestModeEnabled(true);
        PlatformPaths::setApplicationDirForTesting(TestHelpers::runtimeDir());
        // The window's main view holds the page list, whose items are registered types.
        registerQmlTypes();
        // The framework comes first, then the application instance, then the window that works
        // with both.
        CreateFramework(0);
        CVDAppInstance::GetInstance()->init();
        // The offscreen platform cannot pass size hints on.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
        m_window = std::make_unique<PageListWindow>();
        QVERIFY(pages());
        // Window and tests must share one controller; otherwise the calls recorded by the window
        // would not come from the rows filled here.
        QCOMPARE(m_window->multiPageController(), pages());
    }

    void cleanupTestCase()
    {
        // As the application's quit does: the QML views go before the services they read.
        m_window->releaseQmlViews();
        CVDAppInstance::ReleaseInstance();
        ReleaseFramework();
        // The window object goes last, after the services, which works because its QML views have
        // already been released.
        m_window.reset();
    }

    // Qt Test runs this before each test function and each data row. The picture size and the page
    // rows are not reset here.
    void init() { m_window->calls.clear(); }

    void modelsAndRoles()
    {
        // page_no is role 257 and aspect_ratio 258. Each model is asked for a different one of the
        // two.
        QCOMPARE(pages()->getMultiPageModel()->roleNames().value(257), QByteArray("page_no"));
        QCOMPARE(pages()->getMultiPageSelectedModel()->roleNames().value(258), QByteArray("aspect_ratio"));
        pages()->clearPages();
        pages()->addPage(0, 400.0 / 200.0);
        QCOMPARE(pages()->getMultiPageModel()->get(0, "aspect_ratio").toDouble(), 2.0);
    }

    // The list asks the window for the insertion place and keeps its rows: they follow the
    // document once it has changed. (A place beside the page itself leaves the order to the
    // document, which keeps it.)
    void movingPages_data()
    {
        QTest::addColumn<int>("from");
        // A gap between rows, not a row: five pages have the slots 0 to 5, where 5 lies below the
        // last page. 6 is therefore the first one refused.
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("call");
        QTest::newRow("towards the end") << 0 << 3 << "movePages 0 3";
        QTest::newRow("towards the start") << 4 << 2 << "movePages 4 2";
        QTest::newRow("one down") << 1 << 3 << "movePages 1 3";
        QTest::newRow("below the last") << 1 << 5 << "movePages 1 5";
        QTest::newRow("onto itself") << 2 << 2 << "movePages 2 2";
        QTest::newRow("past the end") << 1 << 6 << "";
        QTest::newRow("negative page") << -1 << 2 << "";
        QTest::newRow("negative place") << 1 << -1 << "";
    }

    void movingPages()
    {
        QFETCH(int, from);
        QFETCH(int, slot);
        QFETCH(QString, call);
        fillPages(5);
        pages()->movePages({from}, slot);
        // Checked for accepted and refused moves alike: the controller must not reorder its rows
        // itself.
        QCOMPARE(pageOrder(), QStringLiteral("0 1 2 3 4"));
        // An empty call column expects an empty log, so a refused move must not reach the window
        // at all.
        QCOMPARE(m_window->calls, call.isEmpty() ? QStringList() : QStringList{call});
    }

    void deletingPages()
    {
        fillPages(1);
        pages()->deletePage(0);
        // The only page of a document cannot be deleted, although its index is valid.
        QVERIFY(m_window->calls.isEmpty());
        fillPages(3);
        // With three pages the indexes 0 to 2 are valid, so 3 and -1 are dropped before the window
        // is asked.
        pages()->deletePage(3);
        pages()->deletePage(-1);
        QVERIFY(m_window->calls.isEmpty());
        pages()->deletePage(1);
        QCOMPARE(m_window->calls, QStringList{"deletePage 1"});
        // The main window refills the rows afterwards.
        QCOMPARE(pages()->getMultiPageModel()->length(), 3);
    }

    void markingTheSelectedPage()
    {
        fillPages(3);
        pages()->markSelectedPage(1);
        CObjectListModel *selected = pages()->getMultiPageSelectedModel();
        QCOMPARE(selected->length(), 1);
        QCOMPARE(selected->get(0, "page_no").toInt(), 1);
        pages()->markSelectedPage(3);
        // A page that does not exist still leaves one row, but an empty one. Readers of the
        // selected model can count on row 0 and must cope with missing values.
        QCOMPARE(selected->length(), 1);
        QCOMPARE(selected->get(0), QVariantMap());
    }

    void aspectRatioChanges()
    {
        fillPages(2);
        QSignalSpy changed(pages()->getMultiPageModel(), &QAbstractItemModel::dataChanged);
        // Page 1 already has 2.0 from the filling, so nothing is announced. With the unknown page
        // 7 ignored as well, just the change to 0.5 counts.
        pages()->setPageAspectRatio(1, 2.0);
        QCOMPARE(changed.size(), 0);
        pages()->setPageAspectRatio(1, 0.5);
        pages()->setPageAspectRatio(7, 0.5);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(pages()->getMultiPageModel()->get(1, "aspect_ratio").toDouble(), 0.5);
    }

    void copyingAPage()
    {
        fillPages(2);
        pages()->copyPage(2); // no such page
        pages()->copyPage(-1);
        pages()->copyPage(1);
        // Only the last of the three calls named an existing page, so only that one is recorded.
        QCOMPARE(m_window->calls, QStringList{"copyPage 1"});
    }

    void expandingAGroupRow()
    {
        CLayerController *layers = m_window->layerController();
        QVERIFY(layers && m_window->layerSelectedController());
        // A group g on row 0 and its member m on row 1, tied together by parentId.
        layers->fillLayerList({QVariantMap{{"objId", "g"}, {"obj_type", 1}, {"obj_level", 0}, {"obj_expand", true}},
                               QVariantMap{{"objId", "m"}, {"parentId", "g"}, {"obj_level", 1}, {"obj_visible", true}}});
        // Folding changes two rows: the group's own obj_expand flag and the visibility of its
        // member. Unfolding must bring the member back.
        m_window->doExpandGroup(0, false);
        QCOMPARE(layers->getModel()->get(0, "obj_expand"), QVariant(false));
        QCOMPARE(layers->getModel()->get(1, "obj_visible"), QVariant(false));
        m_window->doExpandGroup(0, true);
        QCOMPARE(layers->getModel()->get(1, "obj_visible"), QVariant(true));
        // Row 5 does not exist; the call has to return without touching a row.
        m_window->doExpandGroup(5, false);
        QTest::ignoreMessage(QtDebugMsg, "CLayerController::clearLayer");
        layers->clearLayer();
    }

    void thumbnailPaintsThePageRounded()
    {
        IDocument *document = GetFramework()->createDocument(1, QString(), true);
        // Document, page and thumbnail all get 200 x 100, so the page covers the item and every
        // edge pixel can be predicted.
        document->setDocumentSize(200, 100);
        IVdPage *page = document->getCurrentPage();
        page->setPageSize(QSizeF(200, 100));
        CPageBgProp colour;
        colour.setFillType(CPageBgProp::FillColor);
        colour.setFillEnable(true);
        colour.setColor(Qt::blue);
        colour.setAlpha(255);
        page->setBackground(&colour, false);
        CPageThumbnailView thumb;
        thumb.setSize(QSizeF(200, 100));
        thumb.setPageno(0);

        QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixels are read; an image should not be
            // examined while a painter is still active on it.
            QPainter painter(&picture);
            thumb.paint(&painter);
        }
        QCOMPARE(qAlpha(picture.pixel(100, 50)), 255);
        // Points in the middle of the right and bottom edges are opaque, so the page reaches the
        // border and only the corners are cut.
        QCOMPARE(qAlpha(picture.pixel(198, 50)), 255);
        QCOMPARE(qAlpha(picture.pixel(100, 98)), 255);
        // The rounded corners stay (nearly) clear.
        QVERIFY(qAlpha(picture.pixel(0, 0)) < 64);
        QVERIFY(qAlpha(picture.pixel(199, 99)) < 64);

        // A page the document does not have paints nothing.
        thumb.setPageno(5);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            thumb.paint(&painter);
        }
        QCOMPARE(qAlpha(picture.pixel(100, 50)), 0);
        // Closes the document created here so that later tests do not start with this page.
        GetFramework()->closeDocument(document);
    }

    void thumbnailRepaintsOnAnyPageChange()
    {
        QQuickWindow window;
        window.resize(220, 120);
        // Declared after the window, so it is destroyed first and leaves the scene before the
        // scene goes.
        CountingThumb thumb;
        thumb.setParentItem(window.contentItem());
        thumb.setSize(QSizeF(200, 100));
        window.show();
        QTRY_VERIFY(thumb.paints > 0);
        // Lets repaints that belong to showing the window finish; counted later, they would spoil
        // the exact numbers below.
        QTest::qWait(50);
        const int painted = thumb.paints;

        // Another page repaints once; the same page again does not.
        thumb.setPageno(3);
        // Waits in the event loop because a repaint is only requested by the setter and happens
        // with a later frame.
        QTRY_COMPARE(thumb.paints, painted + 1);
        thumb.setPageno(3);
        // A repaint that must not come can only be shown by giving it time to appear.
        QTest::qWait(100);
        QCOMPARE(thumb.paints, painted + 1);

        // The thumbnail shows page 3 and the signal names page 7, yet it repaints: the page number
        // in the signal is not used as a filter.
        emit m_window->notifyUpdatePageScene(7);
        QTRY_COMPARE(thumb.paints, painted + 2);
    }

    void dragPreview()
    {
        // The offscreen platform cannot raise the preview's windows.
        const char *const noRaise = "This plugin does not support raise()";
        // Each registration covers one message, so it is repeated before every call that opens a
        // new preview.
        QTest::ignoreMessage(QtWarningMsg, noRaise);
        m_window->doDragthumb(QStringLiteral("image://CodeImg/objectList?objId=1"));
        // The preview is a child of the window, which is how the test finds it and how it later
        // sees that it has gone.
        const QList<CDragthumb *> shown = m_window->findChildren<CDragthumb *>();
        QCOMPARE(shown.size(), 1);
        CDragthumb *thumb = shown.first();
        ThumbCatcher *catcher = thumb->catcher();
        QVERIFY(catcher);
        // The catcher takes the size of the full picture, not of the smaller one it draws.
        QCOMPARE(catcher->size(), QSize(400, 100));

        // A second call shows the same preview with its first picture.
        m_window->pictureSize = QSize(50, 50);
        m_window->doDragthumb(QStringLiteral("other"));
        QCOMPARE(m_window->findChildren<CDragthumb *>(), QList<CDragthumb *>{thumb});

        QImage drawn(400, 100, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        // Empty render flags leave the widget background out, so pixels that are not drawn keep
        // the transparent fill.
        catcher->render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
        // The picture is drawn 110 pixels wide with its proportions kept: 100 x 110 / 400 = 27.5,
        // cut to 27 rows.
        QCOMPARE(catcher->pixmap().size(), QSize(110, 27));
        // Half opacity is about 128 of 255. The point (50, 10) lies inside the 110 x 27 picture;
        // the next two points lie below it and to its right.
        QVERIFY(qAbs(qAlpha(drawn.pixel(50, 10)) - 128) <= 1);
        QCOMPARE(qAlpha(drawn.pixel(50, 40)), 0);
        QCOMPARE(qAlpha(drawn.pixel(300, 50)), 0);
        QCOMPARE(catcher->size(), QSize(400, 100));

        QSignalSpy closed(thumb, &CDragthumb::closeDrag);
        QTest::mouseClick(thumb, Qt::LeftButton, Qt::NoModifier, QPoint(thumb->width() - 5, thumb->height() - 5));
        QCOMPARE(closed.size(), 1);
        // The preview disappears only once the event loop has run, so the test has to wait instead
        // of checking at once.
        QTRY_VERIFY(m_window->findChildren<CDragthumb *>().isEmpty());

        // Without a picture the preview still catches its click; exit removes it too.
        m_window->pictureSize = QSize();
        QTest::ignoreMessage(QtWarningMsg, noRaise);
        m_window->doDragthumb(QStringLiteral("missing"));
        // value(0) gives a null pointer for an empty list, which the next check reports instead of
        // crashing.
        CDragthumb *empty = m_window->findChildren<CDragthumb *>().value(0);
        QVERIFY(empty);
        // The catcher has no area at all, yet a click on the preview itself must still close it.
        QCOMPARE(empty->catcher()->size(), QSize(0, 0));
        QSignalSpy emptyClosed(empty, &CDragthumb::closeDrag);
        QTest::mouseClick(empty, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(emptyClosed.size(), 1);
        QTest::ignoreMessage(QtWarningMsg, noRaise);
        m_window->doDragthumb(QStringLiteral("again"));
        m_window->exitDragthumb();
        QTRY_VERIFY(m_window->findChildren<CDragthumb *>().isEmpty());
        // No preview is left at this point; a second exit must do nothing.
        m_window->exitDragthumb();
    }

    // ---- The QR-code and painted image items ---------------------------------------------

    void qrCodeReadsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("phone link address")
            << QStringLiteral("http://192.168.10.23:9394/phone/index.html?url=192.168.1.5:9394&account=ann");
        QTest::newRow("digits") << QStringLiteral("0123456789");
        // Covers the encoding: the reader's output is taken as UTF-8, so umlauts and Chinese
        // characters must come back unchanged.
        QTest::newRow("non-ASCII") << QStringLiteral("Grüße, 画笔");
    }

    void qrCodeReadsBack()
    {
        QFETCH(QString, text);
        // A missing reader fails the test with its own message; otherwise every row would look
        // like a badly drawn code.
        QVERIFY2(!QStandardPaths::findExecutable("zbarimg").isEmpty(), "zbarimg (zbar-tools) is missing");
        VdQrcode code;
        code.setQrcode(text);
        const QImage image = code.codeImage();
        QCOMPARE(image.format(), QImage::Format_Grayscale8);
        QCOMPARE(image.width(), image.height());
        // 8 pixels a module, 17 + 4 x version modules, versions 5 to 20.
        QCOMPARE(image.width() % 8, 0);
        // For example, 296 pixels are 37 modules, and (37 - 17) / 4 is version 5.
        const int version = (image.width() / 8 - 17) / 4;
        // The division above rounds down, so the width is computed back from the version; a size
        // between two versions would not match.
        QCOMPARE(image.width(), 8 * (17 + 4 * version));
        QVERIFY(version >= 5 && version <= 20);
        code.setSize(QSizeF(300, 300));
        QCOMPARE(decodeQrCode(paintedOnWhite(code, 40)), text);
    }

    void qrCodeEdges()
    {
        VdQrcode code;
        QSignalSpy changed(&code, &VdQrcode::qrcodeChanged);
        // An empty text is still a code, of the smallest version.
        code.setQrcode(QString());
        // 37 modules a side are version 5, the lowest one accepted.
        QCOMPARE(code.codeImage().size(), QSize(8 * 37, 8 * 37));
        code.setQrcode(QStringLiteral("kept"));
        const QImage kept = code.codeImage();
        // Too long for the largest version: the earlier code stays.
        code.setQrcode(QString(2000, QLatin1Char('x')));
        QCOMPARE(code.codeImage(), kept);
        // The text property takes the new value although the picture still shows the old code, so
        // the two can differ after a failure.
        QCOMPARE(code.qrcode(), QString(2000, QLatin1Char('x')));
        // None of the three assignments emits qrcodeChanged, so code that waits for the signal
        // learns nothing from a set text.
        QCOMPARE(changed.size(), 0);
    }

    void paintedImage_data()
    {
        QTest::addColumn<int>("fillMode");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("drawn");
        // Mode 1 keeps the proportions and centres: 100 x 300 fits a 300 square as it is, which
        // leaves (300 - 100) / 2 = 100 on each side.
        QTest::newRow("fit, tall") << 1 << QSize(100, 300) << QRect(100, 0, 100, 300);
        // 600 x 200 is halved to 300 x 100 and starts at (300 - 100) / 2 = 100 from the top.
        QTest::newRow("fit, wide") << 1 << QSize(600, 200) << QRect(0, 100, 300, 100);
        QTest::newRow("stretch") << 0 << QSize(100, 300) << QRect(0, 0, 300, 300);
        QTest::newRow("other modes stretch") << 2 << QSize(100, 300) << QRect(0, 0, 300, 300);
        QTest::newRow("no picture") << 1 << QSize() << QRect();
    }

    void paintedImage()
    {
        QFETCH(int, fillMode);
        QFETCH(QSize, picture);
        QFETCH(QRect, drawn);
        m_window->pictureSize = picture;
        m_window->anyImageLoads = 0;
        PnImage item;
        QSignalSpy changed(&item, &PnImage::sourceChanged);
        item.setSize(QSizeF(300, 300));
        item.setFillMode(fillMode);
        item.setProperty("imgSrc", QStringLiteral("image://CodeImg/original"));
        item.setProperty("source", QStringLiteral("image://CodeImg/original"));
        // Both properties were given the same address, and together they may cost one load only.
        QCOMPARE(m_window->anyImageLoads, 1);
        QCOMPARE(changed.size(), 0);
        // The second pass must give the same rectangle, so painting may not use up or alter the
        // picture the item holds.
        for (int paint = 0; paint < 2; ++paint) {
            QImage canvas(300, 300, QImage::Format_ARGB32);
            // The canvas starts fully opaque, and the expected rectangle may be smaller than it.
            // Painting therefore has to clear the pixels around the picture as well as draw it.
            canvas.fill(Qt::blue);
            QPainter painter(&canvas);
            item.paint(&painter);
            // Ended explicitly so that all drawing is finished before the pixels are read.
            painter.end();
            QCOMPARE(paintedRect(canvas), drawn);
        }
        // The window is shared, so the usual size is put back for the tests that follow.
        m_window->pictureSize = QSize(400, 100);
    }

    void paintedImageFromFiles()
    {
        QTemporaryDir dir;
        // Same size as the item, so the file is drawn without scaling and the middle pixel keeps
        // its exact colour.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(dir.filePath("p.png")));
        PnImage item;
        item.setSize(QSizeF(40, 20));
        // The absolute path starts with a slash, which sends the request on to the real loader of
        // the main window.
        item.setProperty("source", dir.filePath("p.png"));
        QImage canvas(40, 20, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            item.paint(&painter);
        }
        QCOMPARE(canvas.pixelColor(20, 10), QColor(Qt::green));
        // A missing file paints nothing over what was there.
        item.setProperty("source", dir.filePath("missing.png"));
        canvas.fill(Qt::blue);
        {
            QPainter painter(&canvas);
            item.paint(&painter);
        }
        // The canvas was opaque blue, so an empty rectangle means that every pixel ended up
        // transparent.
        QCOMPARE(paintedRect(canvas), QRect());
    }

    void qrCodePanel()
    {
        // Uses the window's own QML engine, so the panel runs with the same set-up as the views of
        // the application.
        QQuickWidget view(m_window->quickWidget()->engine(), nullptr);
        view.setResizeMode(QQuickWidget::SizeRootObjectToView);
        view.resize(300, 300);
        view.setSource(QUrl(QStringLiteral("qrc:///qml/transfer/VdQrcodePanel.qml")));
        // Loading problems are reported with the first QML error instead of as a missing root
        // object.
        QVERIFY2(view.errors().isEmpty(), qPrintable(view.errors().value(0).toString()));
        QQuickItem *root = view.rootObject();
        QVERIFY(root);
        const auto child = [root](const char *name) { return root->findChild<QQuickItem *>(QLatin1String(name)); };
        // No address yet: the notice.
        root->setProperty("codeText", QString());
        // An item's visibility depends on its parents and not on the window being shown, so it can
        // be checked before show().
        QVERIFY(child("qrcodeNotice")->isVisible());
        QVERIFY(!child("qrcodeImage")->isVisible());
        const QString address = QStringLiteral("http://10.0.0.7:9394/phone/index.html?url=10.0.0.7:9394&account=ann");
        root->setProperty("codeText", address);
        QVERIFY(!child("qrcodeNotice")->isVisible());
        // The code takes 270 of the 300 pixels of the view, which leaves a border around it.
        QCOMPARE(child("qrcodeImage")->width(), 270.0);
        view.show();
        // Reads the code from the rendered view, so this covers the whole path from codeText
        // through the QML item to the pixels.
        QCOMPARE(decodeQrCode(view.grabFramebuffer()), address);
    }
};

} // namespace

// Widgets, Quick windows and pixmaps need the full GUI application that this macro creates.
QTEST_MAIN(TestPageList)
#include "tst_pagelist.moc"
