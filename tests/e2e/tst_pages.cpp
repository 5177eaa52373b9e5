// Pages, canvas size, zoom and guides in the running application.
#include "BoxAnswerer.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"
#include "FileDialogs.h"

#include "CMultiPageNavigationBar.h"
#include "CVDAppSetting.h"
#include "CVDCreateGuideDlg.h"
#include "CVDGraphicsView.h"
#include "CUndoRedo.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "CVDMainWindow.h"
#include "GuideManager.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ListBuddy.h"
#include "MultiPageListWidget.h"
#include "effectlayer/CELReverseParams.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QGraphicsView>
#include <QQmlContext>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Lightness apart, of 255, that tells an icon from its ground at a glance.
constexpr int MinIconContrast = 80;

// Keys for the QML field that has the focus, delivered to the view that shows it.
void typeInto(const QString &objectName, const QString &digits)
{
    QQuickWidget *view = E2E::viewOf(E2E::item(objectName));
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : digits)
        QTest::keyClick(view, Qt::Key(Qt::Key_0 + c.digitValue()));
}

// A guide's cyan within a pixel of the point (the line may fall between two pixels).
bool guideNear(const QImage &screen, const QPoint &windowPos)
{
    for (int dx = -1; dx <= 1; ++dx) {
        const QColor c = E2E::pixelAt(screen, windowPos + QPoint(dx, 0));
        if (c.red() < 100 && c.green() > 180 && c.blue() > 180)
            return true;
    }
    return false;
}

IDocument *currentDocument()
{
    return E2E::window()->framework()->getCurrentDocument();
}

// The pages of the document by the colour that fills each: R, G or B, ? for another.
QString pageColours(IDocument *document)
{
    QString colours;
    for (IVdPage *page : document->getPages()) {
        const QImage picture = page->renderPageImage(QSize(40, 30), false);
        const QColor c = picture.isNull() ? QColor() : QColor(picture.pixel(20, 15));
        colours += c.red() > 200 && c.green() < 60 ? QLatin1Char('R')
            : c.green() > 200 && c.red() < 60      ? QLatin1Char('G')
            : c.blue() > 200 && c.red() < 60       ? QLatin1Char('B')
                                                   : QLatin1Char('?');
    }
    return colours;
}

// Turns the wheel over the page list until its first row shows whole; that row, or null.
QQuickItem *wheelListToFirstRow(QQuickItem *list)
{
    const QRect area = E2E::windowRect(list);
    constexpr int Turns = 10;
    for (int turn = 0; turn < Turns; ++turn) {
        QQuickItem *first = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
        if (first && area.contains(E2E::windowRect(first)))
            return first;
        E2E::real::wheel(area.center(), 3);
        if (!QTest::qWaitFor([list] { return !list->property("moving").toBool(); }))
            return nullptr;
    }
    return nullptr;
}

QAbstractItemModel *documentList()
{
    return qobject_cast<QAbstractItemModel *>(
        E2E::window()->quickWidget()->rootContext()->contextProperty("documentListModel").value<QObject *>());
}

// The last tab of the strip, where a new document goes: its name and its change star.
QString lastTabText()
{
    QAbstractItemModel *list = documentList();
    if (!list || list->rowCount() == 0)
        return QString();
    const QHash<int, QByteArray> roles = list->roleNames();
    const QModelIndex index = list->index(list->rowCount() - 1, 0);
    return index.data(roles.key("name")).toString() + index.data(roles.key("modify")).toString();
}

// A new document of `count` pages of 400 × 300, filled with the colours given (the rest
// stay blank), in front.
IDocument *newDocumentOf(int count, const QList<QColor> &fills = {})
{
    CVDMainWindow *window = E2E::window();
    window->setDocInfo({{"docWidth", 400}, {"docHeight", 300}, {"docRatio", 72}, {"docBgColor", "white"}});
    window->doNewDocument(QString(), 0, 45, 873, 755);
    if (!QTest::qWaitFor([window] {
            return window->GetCurrentPage() && window->GetCurrentPage()->getPageSize() == QSizeF(400, 300);
        }))
        return nullptr;
    IDocument *document = currentDocument();
    for (int i = 1; i < count; ++i)
        window->insertPage(-1);
    for (int i = 0; i < fills.size() && i < count; ++i) {
        window->gotoPage(i);
        QImage fill(400, 300, QImage::Format_ARGB32);
        fill.fill(fills.at(i));
        IVdPage *page = document->getPage(i);
        CVDRootObject *object = window->framework()->createObjectFromImage(3, fill, 0, true, page);
        if (!object || !page->addObject(object, QPointF(0, 0), false, true))
            return nullptr;
        window->updateObjectList(true, false);
    }
    window->gotoPage(0);
    return document;
}

// The page bar's row shows on the screen what the page draws now, pixel for pixel, where the
// list shows the row.
bool rowShowsItsPage(ListBuddy *row, IVdPage *page, const QRect &shownInWindow)
{
    QWidget *preview = row->preview();
    const QImage drawn = page->renderPageImage(preview->size(), true).convertToFormat(QImage::Format_RGB32);
    const QImage screen = E2E::grabScreen();
    const QPoint corner = preview->mapTo(preview->window(), QPoint((preview->width() - drawn.width()) / 2,
                                                                   (preview->height() - drawn.height()) / 2));
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            if (!shownInWindow.contains(corner + QPoint(x, y)))
                continue;
            const QColor a = E2E::pixelAt(screen, corner + QPoint(x, y));
            const QColor b = drawn.pixelColor(x, y);
            if (qAbs(a.red() - b.red()) > 1 || qAbs(a.green() - b.green()) > 1 || qAbs(a.blue() - b.blue()) > 1)
                return false;
        }
    return true;
}

// A widget's centre in the main window.
QPoint centreOf(QWidget *widget, const QRect &rect)
{
    return widget->mapTo(E2E::window(), rect.center());
}

// A person's drag in a widget list: once the pointer has gone far enough, Qt's drag runs a
// loop of its own, so the rest of the way and the release are sent from inside it. False
// when no drag began.
bool dragInList(QAbstractItemView *list, const QPoint &from, const QPoint &to)
{
    constexpr int Steps = 6;
    bool dragged = false;
    QTimer finisher;
    finisher.setInterval(50);
    QObject::connect(&finisher, &QTimer::timeout, list, [&] {
        if (!list->findChild<QDrag *>())
            return;
        finisher.stop();
        dragged = true;
        for (int step = 1; step <= Steps; ++step)
            E2E::real::moveTo(from + (to - from) * step / Steps);
        E2E::real::release();
    });
    E2E::real::press(from);
    finisher.start();
    for (int step = 1; step <= Steps && !dragged; ++step)
        E2E::real::moveTo(from + QPoint(0, (to.y() > from.y() ? 1 : -1) * 4 * step));
    if (!dragged && !QTest::qWaitFor([&dragged] { return dragged; }, 2000)) {
        finisher.stop();
        E2E::real::release();
    }
    return dragged;
}

} // namespace

class TestPages : public QObject
{
    Q_OBJECT

    // A person's input returns once the window has taken it rather than after fixed pauses.
    std::unique_ptr<E2E::real::AwaitDelivery> m_brisk;

    QTemporaryDir m_dir;

private slots:
    void cleanupTestCase() { m_brisk.reset(); }

    void initTestCase() { m_brisk = std::make_unique<E2E::real::AwaitDelivery>(); }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void batchToolsFromTheHomePage()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("homeMore")));
        QVERIFY(E2E::click(QStringLiteral("homeMore")));
        QVERIFY(E2E::waitForItem(QStringLiteral("pageMoreMain")));
        QCOMPARE(E2E::window()->getPageIndex(), 4);
        // The page covers the window: the window's buttons stay at its top right, and the
        // page's own way back is at the left, apart from them.
        const QRect windowClose = E2E::windowRect(E2E::waitForItem(QStringLiteral("moreWindowClose")));
        QVERIFY(E2E::item(QStringLiteral("moreWindowMinimize"))->isVisible());
        QVERIFY2(windowClose.right() > E2E::window()->width() - 60, qPrintable(QString::number(windowClose.right())));
        const QRect back = E2E::windowRect(E2E::item(QStringLiteral("moreCloseButton")));
        QVERIFY2(back.right() < E2E::window()->width() / 2, qPrintable(QString::number(back.right())));
        const QImage screen = E2E::shot(QStringLiteral("00-batch-tools"));
        // Each of the window's buttons stands out from what lies around it.
        for (const char *name : {"moreWindowMinimize", "moreWindowMaximize", "moreWindowClose"}) {
            const QRect button = E2E::windowRect(E2E::item(QLatin1String(name)));
            int darkest = 255;
            int lightest = 0;
            for (int y = button.top(); y <= button.bottom(); ++y)
                for (int x = button.left(); x <= button.right(); ++x) {
                    const int lightness = E2E::pixelAt(screen, QPoint(x, y)).lightness();
                    darkest = std::min(darkest, lightness);
                    lightest = std::max(lightest, lightness);
                }
            QVERIFY2(lightest - darkest > MinIconContrast, qPrintable(QStringLiteral("%1: %2..%3").arg(QLatin1String(name))
                                                                          .arg(darkest).arg(lightest)));
        }
        QVERIFY(E2E::real::click(QStringLiteral("moreCloseButton")));
        QTRY_COMPARE(E2E::window()->getPageIndex(), 0);
        QTRY_VERIFY(E2E::item(QStringLiteral("homeNewCanvas"))->isVisible());
    }

    void canvasWidthFromThePanel()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusSize")), QStringLiteral("1280 × 720"));
        // Seen at 100 %, the page is larger than the view.
        QVERIFY(E2E::click(QStringLiteral("topZoomNormal")));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusZoom")), QStringLiteral("100.0%"));
        QVERIFY(E2E::waitForItem(QStringLiteral("topCanvas")));
        QVERIFY(E2E::click(QStringLiteral("topCanvas")));
        QTRY_VERIFY(E2E::item(QStringLiteral("canvasWidthField"))->isVisible());
        // Typing needs the active window, which no window manager hands out here.
        E2E::window()->activateWindow();
        QTRY_VERIFY(E2E::window()->isActiveWindow());
        QVERIFY(E2E::click(QStringLiteral("canvasWidthField")));
        QTRY_VERIFY(E2E::item(QStringLiteral("canvasWidthField"))->childItems().value(0)->hasActiveFocus());
        typeInto(QStringLiteral("canvasWidthField"), QStringLiteral("1000"));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("canvasWidthField")), QStringLiteral("1000"));
        QTest::keyClick(E2E::viewOf(E2E::item(QStringLiteral("canvasWidthField"))), Qt::Key_Return);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusSize")), QStringLiteral("1000 × 720"));
        QCOMPARE(E2E::window()->GetCurrentPage()->getPageSize(), QSizeF(1000, 720));
        // The view fits the new page, as after opening: within the view, filling it one way.
        QTRY_VERIFY(E2E::itemText(QStringLiteral("statusZoom")) != QLatin1String("100.0%"));
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        const QRect shown = view->mapFromScene(E2E::window()->GetCurrentPage()->getPageRect()).boundingRect();
        const QRect viewport = view->viewport()->rect();
        constexpr double Filled = 0.75;
        QVERIFY(viewport.contains(shown));
        QVERIFY2(shown.width() > Filled * viewport.width() || shown.height() > Filled * viewport.height(),
                 qPrintable(QStringLiteral("%1 x %2 in %3 x %4")
                                .arg(shown.width()).arg(shown.height()).arg(viewport.width()).arg(viewport.height())));
        E2E::shot(QStringLiteral("01-canvas-width"));
    }

    void fitAndNormalZoom()
    {
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        QVERIFY(E2E::click(QStringLiteral("topZoomNormal")));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusZoom")), QStringLiteral("100.0%"));
        QVERIFY(E2E::click(QStringLiteral("topZoomFit")));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusZoom")), QStringLiteral("Fit on screen"));
        const QRect page = view->mapFromScene(E2E::window()->GetCurrentPage()->getPageRect()).boundingRect();
        QVERIFY(view->viewport()->rect().contains(page));
        E2E::shot(QStringLiteral("02-fit"));
        QVERIFY(E2E::click(QStringLiteral("topZoomNormal")));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusZoom")), QStringLiteral("100.0%"));
        QCOMPARE(view->transform().m11(), 1.0);
        QVERIFY(E2E::click(QStringLiteral("topZoomFit")));
    }

    // Each way to a zoom words it as its own: the actual-size button a preset with one
    // decimal, Ctrl and the wheel over the canvas a free rate without trailing zeros.
    void zoomReadsAsItsRoadWordsIt()
    {
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        QVERIFY(E2E::real::click(QStringLiteral("topZoomNormal")));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusZoom")), QStringLiteral("100.0%"));
        const QPoint centre = view->viewport()->mapTo(E2E::window(), view->viewport()->rect().center());
        E2E::real::wheel(centre, 1, Qt::ControlModifier);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusZoom")), QStringLiteral("111.11%"));
        QVERIFY(qAbs(view->transform().m11() - 1.0 / 0.9) < 1e-5);
        E2E::shot(QStringLiteral("02b-wheel-zoom"));
        E2E::real::wheel(centre, -1, Qt::ControlModifier);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusZoom")), QStringLiteral("100%"));
        QCOMPARE(view->transform().m11(), 1.0);
        QVERIFY(E2E::real::click(QStringLiteral("topZoomNormal")));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusZoom")), QStringLiteral("100.0%"));
        QVERIFY(E2E::click(QStringLiteral("topZoomFit")));
    }

    void addPagesAndVisitTheFirst()
    {
        QVERIFY(E2E::click(QStringLiteral("pageListAdd")));
        QVERIFY(E2E::click(QStringLiteral("pageListAdd")));
        QQuickItem *list = E2E::item(QStringLiteral("multiPageListView"));
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 3);
        QCOMPARE(currentDocument()->getPageCount(), 3);
        // The last page added is shown.
        QCOMPARE(E2E::window()->getCurrentCanvasView()->getPage(), currentDocument()->getCurrentPage());
        // The list follows the page in view: the last page added shows in it.
        const QRect listArea = E2E::windowRect(list);
        QTRY_VERIFY(E2E::item(QStringLiteral("multiPageThumb_2"))
                    && listArea.contains(E2E::windowRect(E2E::item(QStringLiteral("multiPageThumb_2"))).center()));
        E2E::shot(QStringLiteral("03a-list-follows-the-new-page"));
        // The wheel takes the list back to the first page.
        QQuickItem *first = wheelListToFirstRow(list);
        QVERIFY(first);
        E2E::clickAt(E2E::windowRect(first).center());
        QTRY_COMPARE(currentDocument()->getCurrentPageIndex(), 0);
        QCOMPARE(E2E::window()->getCurrentCanvasView()->getPage(), currentDocument()->getPage(0));
        E2E::shot(QStringLiteral("03-three-pages"));

        // The list's + puts the new page right after the page in view.
        const QList<IVdPage *> before = currentDocument()->getPages();
        QVERIFY(E2E::real::click(QStringLiteral("pageListAdd")));
        QTRY_COMPARE(currentDocument()->getPageCount(), 4);
        QList<IVdPage *> after = currentDocument()->getPages();
        IVdPage *added = after.takeAt(1);
        QVERIFY(!before.contains(added));
        QCOMPARE(after, before);
        QTRY_COMPARE(currentDocument()->getCurrentPageIndex(), 1);
        QCOMPARE(E2E::window()->getCurrentCanvasView()->getPage(), added);
        QTRY_COMPARE(list->property("count").toInt(), 4);
        E2E::shot(QStringLiteral("03b-page-after-the-first"));
        E2E::window()->gotoPage(0);
    }

    void newGuideFromThePanel()
    {
        QVERIFY(E2E::click(QStringLiteral("topCanvas")));
        QVERIFY(E2E::waitForItem(QStringLiteral("guideNew")));
        bool answered = false;
        // The dialog is modal: answer it from inside its loop, as a user would.
        std::function<void()> answer;
        answer = [&answered, &answer] {
            auto *dialog = qobject_cast<CVDCreateGuideDlg *>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(50, answer);
                return;
            }
            dialog->setDirection(1);
            dialog->setPositionText(QStringLiteral("25"));
            dialog->setUnitIndex(CVDCreateGuideDlg::Percentage);
            answered = true;
            dialog->OnButtonYes();
        };
        QTimer::singleShot(50, answer);
        QVERIFY(E2E::click(QStringLiteral("guideNew")));
        QTRY_VERIFY(answered);
        GuideManager *guides = currentDocument()->getGuideManager();
        QTRY_COMPARE(guides->guides().size(), 1);
        QCOMPARE(guides->guides().first().pos, 250.0);
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        view->viewport()->update();
        const QPoint top = view->viewport()->mapTo(E2E::window(), view->mapFromScene(QPointF(250, 200)));
        const QPoint bottom = view->viewport()->mapTo(E2E::window(), view->mapFromScene(QPointF(250, 500)));
        const QImage screen = E2E::shot(QStringLiteral("04-guide"));
        QVERIFY(guideNear(screen, top));
        QVERIFY(guideNear(screen, bottom));
        // Left of the guide the page stays white.
        QCOMPARE(E2E::pixelAt(screen, top - QPoint(20, 0)), QColor(Qt::white));
    }

    void rulersSwitchToMillimetresFromTheirCorner()
    {
        CVDAppSetting::GetInstance()->setRulerUnit(QStringLiteral("px"));
        E2E::window()->showRulerbar(true);
        QQuickItem *panel = E2E::item(QStringLiteral("widgetPanel"));
        QVERIFY(panel);
        const QRect area = E2E::windowRect(panel);
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->geometry().top() > area.top());
        E2E::shot(QStringLiteral("05-rulers-px"));
        E2E::clickAt(area.topLeft() + QPoint(8, 6));
        QTRY_COMPARE(CVDAppSetting::GetInstance()->getRulerUnit(), QStringLiteral("mm"));
        E2E::shot(QStringLiteral("06-rulers-mm"));
    }

    void guideDraggedOutOfTheRulerAndBack()
    {
        GuideManager *guides = currentDocument()->getGuideManager();
        const int before = guides->guides().size();
        const QRect area = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel")));
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        const QRect canvas = view->geometry();
        const QPoint inStrip(canvas.left() + 200, area.top() + 6);
        const QPoint onCanvas(canvas.left() + 200, canvas.top() + 150);
        E2E::real::drag(inStrip, onCanvas);
        QTRY_COMPARE(guides->guides().size(), before + 1);
        // The guide lies where the mouse let go.
        const QPointF released = view->mapToScene(view->viewport()->mapFrom(E2E::window(), onCanvas));
        QVERIFY2(qAbs(guides->guides().last().pos - released.y()) <= 2,
                 qPrintable(QString::number(guides->guides().last().pos)));
        E2E::shot(QStringLiteral("07-guide-from-ruler"));

        // Out of the strip and back into it before letting go: no guide stays.
        QWindow *handle = E2E::window()->windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, inStrip + QPoint(60, 0));
        QTest::mouseMove(handle, onCanvas + QPoint(60, 40));
        QTRY_COMPARE(guides->guides().size(), before + 2);
        QTest::mouseMove(handle, inStrip + QPoint(60, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, inStrip + QPoint(60, 0));
        QTRY_COMPARE(guides->guides().size(), before + 1);
        E2E::window()->showRulerbar(false);
    }

    void pageBarShowsThePages()
    {
        QVERIFY(E2E::click(QStringLiteral("topPageBar")));
        QTRY_VERIFY(E2E::window()->pageBar() && E2E::window()->pageBar()->isVisible());
        CMultiPageNavigationBar *bar = E2E::window()->pageBar();
        bar->slotButton(8)->click();
        QTRY_COMPARE(bar->pageList()->count(), currentDocument()->getPageCount());
        QListWidget *list = bar->pageList();
        const QRect second = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QTRY_COMPARE(currentDocument()->getCurrentPageIndex(), 1);
        E2E::shot(QStringLiteral("08-page-bar"));

        // A stroke on the page shows in its row on the screen, as the page draws it, and its
        // undo takes it away there again.
        auto *row = qobject_cast<ListBuddy *>(list->itemWidget(list->item(1)));
        QVERIFY(row);
        IVdPage *page = currentDocument()->getPage(1);
        const int objects = page->getAllObjects().size();
        const auto rowShowsThePage = [&](bool marked) {
            const QImage drawn = page->renderPageImage(row->preview()->size(), true).convertToFormat(QImage::Format_RGB32);
            int dark = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    dark += qGray(drawn.pixel(x, y)) < 128;
            if ((dark > 0) != marked)
                return false;
            const QImage screen = E2E::grabScreen();
            const QPoint corner = row->preview()->mapTo(row->preview()->window(),
                                                        QPoint((row->preview()->width() - drawn.width()) / 2,
                                                               (row->preview()->height() - drawn.height()) / 2));
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor a = E2E::pixelAt(screen, corner + QPoint(x, y));
                    const QColor b = drawn.pixelColor(x, y);
                    if (qAbs(a.red() - b.red()) > 1 || qAbs(a.green() - b.green()) > 1 || qAbs(a.blue() - b.blue()) > 1) {
                        return false;
                    }
                }
            return true;
        };
        QVERIFY(rowShowsThePage(false));
        QVERIFY(E2E::real::click(QStringLiteral("toolBrush")));
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Brush));
        E2E::real::drag(E2E::toWindow(QPointF(250, 150)), E2E::toWindow(QPointF(800, 300)));
        QTRY_COMPARE(page->getAllObjects().size(), objects + 1);
        QTRY_VERIFY(rowShowsThePage(true));
        E2E::shot(QStringLiteral("08a-page-bar-row-with-the-stroke"));
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(page->getAllObjects().size(), objects);
        QTRY_VERIFY(rowShowsThePage(false));
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        bar->slotButton(8)->click();
        QVERIFY(E2E::click(QStringLiteral("topPageBar")));
        QTRY_VERIFY(!E2E::window()->pageBar()->isVisible());
    }

    void turnTheCanvasWithItsPictureAndBack()
    {
        QImage picture(300, 120, QImage::Format_ARGB32);
        picture.fill(QColor(30, 120, 220));
        const QString path = m_dir.filePath(QStringLiteral("band.png"));
        QVERIFY(picture.save(path, "png"));
        FileDialogs::setAnswerer([path](const FileDialogs::Request &) { return FileDialogs::Answer{{path}, QString()}; });
        const auto noAnswers = qScopeGuard([] { FileDialogs::setAnswerer({}); });
        IVdPage *page = E2E::window()->GetCurrentPage();
        const int objects = page->getAllObjects().size();
        QVERIFY(E2E::chooseMenuEntry(QStringLiteral("topInsertMenu"), QStringLiteral("Sticker…")));
        QTRY_COMPARE(page->getAllObjects().size(), objects + 1);
        CVDRootObject *band = page->getAllObjects().last();
        const double angle = band->getRotate();

        const QSizeF before = page->getPageSize();
        QVERIFY(before.width() > before.height());
        QVERIFY(E2E::click(QStringLiteral("topZoomFit")));
        QVERIFY(E2E::chooseMenuEntry(QStringLiteral("topImageMenu"), QStringLiteral("Rotate 90° right")));
        QTRY_COMPARE(page->getPageSize(), before.transposed());
        QCOMPARE(std::fmod(band->getRotate() - angle + 360.0, 360.0), 90.0);
        E2E::shot(QStringLiteral("09-turned-upright"));
        QVERIFY(E2E::real::click(QStringLiteral("topUndo")));
        QTRY_COMPARE(page->getPageSize(), before);
        QCOMPARE(band->getRotate(), angle);
        E2E::shot(QStringLiteral("10-turned-back"));
    }

    // Cropped to a small picture under an invert adjustment layer, the page shows inverted and
    // the large picture below it that now hangs off the page is cut at its edge, as the export
    // cuts it: the canvas around the page shows there.
    void cropToAnObjectUnderAnInvert()
    {
        CVDMainWindow *window = E2E::window();
        IFramework *framework = window->framework();
        window->setDocInfo({{"docWidth", 400}, {"docHeight", 300}, {"docRatio", 72}, {"docBgColor", "white"}});
        window->doNewDocument(QString(), 0, 45, 873, 755);
        QTRY_VERIFY(window->GetCurrentPage() && window->GetCurrentPage()->getPageSize() == QSizeF(400, 300));
        IVdPage *page = window->GetCurrentPage();
        QImage picture(300, 200, QImage::Format_ARGB32);
        picture.fill(QColor(200, 40, 40));
        CVDRootObject *large = framework->createObjectFromImage(3, picture, 0, true, page);
        QVERIFY(large && page->addObject(large, QPointF(50, 50), false, false));
        picture = QImage(100, 80, QImage::Format_ARGB32);
        picture.fill(QColor(40, 40, 200));
        CVDRootObject *small = framework->createObjectFromImage(3, picture, 0, true, page);
        QVERIFY(small && page->addObject(small, QPointF(150, 110), false, false));
        CVDRootObject *invert = framework->createObject(ObjectType::EffectLayer, -1, true, nullptr);
        QVERIFY(invert);
        invert->setOtherParams(QStringLiteral("effectlayer_params"), CELReverseParams().toJson());
        invert->setSize(page->getPageSize(), false, false);
        QVERIFY(page->insertObject(nullptr, nullptr, invert, false, false, false));
        page->selectObject(small);
        QVERIFY(E2E::click(QStringLiteral("topCanvas")));
        QQuickItem *crop = E2E::waitForItem(QStringLiteral("canvasCropToObject"));
        QVERIFY(crop);
        QTRY_VERIFY(crop->isVisible() && crop->isEnabled());
        QVERIFY(E2E::real::click(QStringLiteral("canvasCropToObject")));
        QTRY_COMPARE(page->getPageSize(), QSizeF(100, 80));
        CVDGraphicsView *view = window->getCurrentCanvasView();
        const auto shownAt = [view](const QPointF &scene) {
            return QColor(view->viewport()->grab().toImage().pixel(view->mapFromScene(scene)));
        };
        // As the window styles its views.
        const QColor pasteboard(47, 47, 47);
        QTRY_COMPARE(shownAt(QPointF(50, 40)), QColor(215, 215, 55));
        QTRY_COMPARE(shownAt(QPointF(-40, -20)), pasteboard);
        QTRY_COMPARE(shownAt(QPointF(150, 100)), pasteboard);
        E2E::shot(QStringLiteral("11-cropped-under-invert"));
    }
    // Down on the first of three pages moves that page, in the document as in the list: one
    // undo step, the tab starred, and the order kept through a save and a reopening.
    void pageDownMovesThePageInTheDocument()
    {
        CVDMainWindow *window = E2E::window();
        IFramework *framework = window->framework();
        window->setDocInfo({{"docWidth", 400}, {"docHeight", 300}, {"docRatio", 72}, {"docBgColor", "white"}});
        window->doNewDocument(QString(), 0, 45, 873, 755);
        QTRY_VERIFY(window->GetCurrentPage() && window->GetCurrentPage()->getPageSize() == QSizeF(400, 300));
        IDocument *document = currentDocument();
        QVERIFY(E2E::real::click(QStringLiteral("pageListAdd")));
        QTRY_COMPARE(document->getPageCount(), 2);
        QVERIFY(E2E::real::click(QStringLiteral("pageListAdd")));
        QTRY_COMPARE(document->getPageCount(), 3);
        const QColor fills[] = {QColor(220, 30, 30), QColor(30, 220, 30), QColor(30, 30, 220)};
        for (int i = 0; i < 3; ++i) {
            window->gotoPage(i);
            QImage fill(400, 300, QImage::Format_ARGB32);
            fill.fill(fills[i]);
            IVdPage *page = document->getPage(i);
            CVDRootObject *object = framework->createObjectFromImage(3, fill, 0, true, page);
            QVERIFY(object && page->addObject(object, QPointF(0, 0), false, true));
            window->updateObjectList(true, false);
        }
        QCOMPARE(pageColours(document), QStringLiteral("RGB"));
        QQuickItem *list = E2E::item(QStringLiteral("multiPageListView"));
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 3);
        QQuickItem *first = wheelListToFirstRow(list);
        QVERIFY(first);
        E2E::real::click(E2E::windowRect(first).center());
        QTRY_COMPARE(document->getCurrentPageIndex(), 0);
        document->setModified(false);
        QTRY_VERIFY(!lastTabText().endsWith(QLatin1Char('*')));
        const int steps = CUndoRedo::GetInstance()->count();

        QVERIFY(E2E::waitForSteadyItem(QStringLiteral("multiPageDown_0")));
        QVERIFY(E2E::real::click(QStringLiteral("multiPageDown_0")));
        QTRY_COMPARE(pageColours(document), QStringLiteral("GRB"));
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        QTRY_VERIFY2(lastTabText().endsWith(QLatin1Char('*')), qPrintable(lastTabText()));
        // The list shows the document's order, numbered afresh, and marks the page in view.
        QCOMPARE(document->getCurrentPageIndex(), 1);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("multiPageNumber_0")), QStringLiteral("1"));
        // A moved row's delegate is made again: read each thumbnail once it stands.
        const auto thumbPage = [](int row) {
            QQuickItem *thumb = E2E::item(QStringLiteral("multiPageThumb_%1").arg(row));
            return thumb ? thumb->property("pageno").toInt() : -1;
        };
        QTRY_COMPARE(thumbPage(0), 0);
        QTRY_COMPARE(thumbPage(1), 1);
        // The list follows the page in view to its new place: the red page, labelled 2.
        QTRY_COMPARE(E2E::itemText(QStringLiteral("multiPageNumber_1")), QStringLiteral("2"));
        const auto thumbCentre = [](int row) {
            return E2E::windowRect(E2E::item(QStringLiteral("multiPageThumb_%1").arg(row))).center();
        };
        QVERIFY(E2E::waitForPixel(QStringLiteral("12-page-moved-down"), thumbCentre(1), fills[0]));

        // Undone and redone as one step.
        QVERIFY(E2E::real::click(QStringLiteral("topUndo")));
        QTRY_COMPARE(pageColours(document), QStringLiteral("RGB"));
        QTRY_COMPARE(document->getCurrentPageIndex(), 0);
        // The list follows the page in view back to the top.
        const QRect listArea = E2E::windowRect(list);
        QTRY_VERIFY(E2E::item(QStringLiteral("multiPageThumb_0"))
                    && listArea.contains(E2E::windowRect(E2E::item(QStringLiteral("multiPageThumb_0")))));
        QVERIFY(E2E::waitForPixel(QStringLiteral("13-page-move-undone"), thumbCentre(0), fills[0]));
        QVERIFY(E2E::real::click(QStringLiteral("topRedo")));
        QTRY_COMPARE(pageColours(document), QStringLiteral("GRB"));

        // Saved with Ctrl+S and opened again: the order the list showed.
        const QString path = m_dir.filePath(QStringLiteral("moved.pvd"));
        FileDialogs::setAnswerer([path](const FileDialogs::Request &) { return FileDialogs::Answer{{path}, QString()}; });
        const auto noAnswers = qScopeGuard([] { FileDialogs::setAnswerer({}); });
        {
            BoxAnswerer saved("primaryButton", QStringLiteral("14a-saved"));
            E2E::real::click(window->getCurrentCanvasView()->geometry().center() + QPoint(0, 5));
            E2E::real::key(Qt::Key_S, Qt::ControlModifier);
            QTRY_VERIFY(QFileInfo::exists(path));
            QTRY_COMPARE(saved.shown, 1);
            QVERIFY2(saved.text.contains(QLatin1String("Saved")), qPrintable(saved.text));
        }
        // Any box on the way is kept and shut, so that the run never waits on it.
        BoxAnswerer shutter(BoxAnswerer::shut(), QStringLiteral("14a-box"));
        const QStringList &boxes = shutter.texts;
        QTRY_VERIFY2(!lastTabText().endsWith(QLatin1Char('*')), qPrintable(lastTabText()));
        QVERIFY(window->closeDocument(documentList()->rowCount() - 1, false));
        window->openDocument(path);
        QTRY_VERIFY(currentDocument() && currentDocument()->getFilePath() == path);
        QTRY_COMPARE(currentDocument()->getPageCount(), 3);
        QCOMPARE(pageColours(currentDocument()), QStringLiteral("GRB"));
        QTRY_COMPARE(list->property("count").toInt(), 3);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        E2E::shot(QStringLiteral("14-page-order-reopened"));
    }

    // With the page bar's list open, a click on another tab shows that document in the
    // list, with its counter; a drag there moves that document's pages and no other's.
    void pageBarListFollowsTheTabInFront()
    {
        CVDMainWindow *window = E2E::window();
        IDocument *first = newDocumentOf(4);
        QVERIFY(first);
        IDocument *second = newDocumentOf(3, {QColor(220, 30, 30), QColor(30, 220, 30), QColor(30, 30, 220)});
        QVERIFY(second);
        QCOMPARE(pageColours(second), QStringLiteral("RGB"));
        const QList<IVdPage *> firstPages = first->getPages();
        const int tabs = documentList()->rowCount();
        QVERIFY(E2E::real::click(QStringLiteral("headerDocument%1").arg(tabs - 2)));
        QTRY_COMPARE(currentDocument(), first);

        QVERIFY(E2E::real::click(QStringLiteral("topPageBar")));
        QTRY_VERIFY(window->pageBar() && window->pageBar()->isVisible());
        CMultiPageNavigationBar *bar = window->pageBar();
        const auto closeBar = qScopeGuard([window, bar] {
            if (bar->isListShown())
                bar->slot_ShowHide();
            window->setPageBarShown(false);
        });
        QPushButton *listButton = bar->slotButton(8);
        E2E::real::click(centreOf(listButton, listButton->rect()));
        QTRY_VERIFY(bar->isListShown());
        QListWidget *list = bar->pageList();
        QTRY_COMPARE(list->count(), 4);
        QTRY_COMPARE(bar->pageLabel()->text(), CMultiPageNavigationBar::pageLabelText(0, 4));
        E2E::shot(QStringLiteral("20-page-bar-list-first-document"));

        QVERIFY(E2E::real::click(QStringLiteral("headerDocument%1").arg(tabs - 1)));
        QTRY_COMPARE(currentDocument(), second);
        QTRY_COMPARE(list->count(), 3);
        QTRY_COMPARE(bar->pageLabel()->text(), CMultiPageNavigationBar::pageLabelText(0, 3));
        // Each row shows the page of the document in front at its place.
        for (int row = 0; row < 3; ++row) {
            auto *buddy = qobject_cast<ListBuddy *>(list->itemWidget(list->item(row)));
            QVERIFY(buddy);
            QCOMPARE(buddy->preview()->pageGuid(), second->getPage(row)->getPageGuid());
        }
        E2E::shot(QStringLiteral("21-page-bar-list-after-the-tab-switch"));
        // The page panel's list draws the document in front too: its red first page.
        QQuickItem *thumb = E2E::waitForItem(QStringLiteral("multiPageThumb_0"));
        QVERIFY(thumb);
        QVERIFY(E2E::waitForPixel(QStringLiteral("21b-page-list-after-the-tab-switch"),
                                  E2E::windowRect(thumb).center(), QColor(220, 30, 30), 1000));

        // The third row dragged to the top: the blue page goes first, in this document only.
        const QRect third = list->visualItemRect(list->item(2));
        const QRect top = list->visualItemRect(list->item(0));
        // Qt's drag loop takes the moves without passing them on: they get the fixed pauses.
        m_brisk.reset();
        const bool dragged = dragInList(list, centreOf(list->viewport(), third),
                                        list->viewport()->mapTo(window, QPoint(top.center().x(), top.top() + top.height() / 4)));
        m_brisk = std::make_unique<E2E::real::AwaitDelivery>();
        QVERIFY(dragged);
        QTRY_COMPARE(pageColours(second), QStringLiteral("BRG"));
        QCOMPARE(first->getPages(), firstPages);
        QTRY_COMPARE(list->count(), 3);
        auto *moved = qobject_cast<ListBuddy *>(list->itemWidget(list->item(0)));
        QVERIFY(moved);
        QCOMPARE(moved->preview()->pageGuid(), second->getPage(0)->getPageGuid());
        E2E::shot(QStringLiteral("22-page-bar-drag-moved-the-tab-in-front"));

        // Back to the blank document, then its tab closed: each time the lists show the
        // document in front at once.
        QVERIFY(E2E::real::click(QStringLiteral("headerDocument%1").arg(tabs - 2)));
        QTRY_COMPARE(currentDocument(), first);
        QVERIFY(E2E::waitForPixel(QStringLiteral("22b-page-list-back-to-the-blank-tab"),
                                  E2E::windowRect(E2E::waitForItem(QStringLiteral("multiPageThumb_0"))).center(),
                                  QColor(Qt::white), 1000));
        first->setModified(false);
        QVERIFY(E2E::real::click(QStringLiteral("headerDocumentClose%1").arg(tabs - 2)));
        QTRY_VERIFY(currentDocument() != first);
        IDocument *inFront = currentDocument();
        QVERIFY(inFront);
        QTRY_COMPARE(list->count(), inFront->getPageCount());
        const QImage firstPage = inFront->getPage(0)->renderPageImage(QSize(40, 30), true);
        QVERIFY(E2E::waitForPixel(QStringLiteral("22c-page-list-after-the-close"),
                                  E2E::windowRect(E2E::waitForItem(QStringLiteral("multiPageThumb_0"))).center(),
                                  firstPage.pixelColor(20, 15), 1000));
    }

    // A page dragged down the page list scrolls it to the end and lands below the last page;
    // dragged back up, it scrolls to the top and a drop line shows above the first page.
    void pageListDragReachesEitherEnd()
    {
        IDocument *document = newDocumentOf(9, {QColor(220, 30, 30)});
        QVERIFY(document);
        QCOMPARE(pageColours(document), QStringLiteral("R????????"));
        QQuickItem *list = E2E::item(QStringLiteral("multiPageListView"));
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 9);
        QQuickItem *first = wheelListToFirstRow(list);
        QVERIFY(first);
        QVERIFY(!list->property("atYEnd").toBool());
        QQuickItem *line = E2E::item(QStringLiteral("multiPageDropLine"));
        QVERIFY(line);
        const QRect area = E2E::windowRect(list);
        const auto rowRect = [](int row) {
            QQuickItem *item = E2E::item(QStringLiteral("multiPageItem_%1").arg(row));
            return item ? E2E::windowRect(item) : QRect();
        };
        // Pressed on a row, then held near an end of the list until the list has scrolled there.
        const auto holdNear = [&](const QPoint &from, const QPoint &edge, const char *end) {
            E2E::real::press(from);
            constexpr int Steps = 8;
            for (int step = 1; step <= Steps; ++step)
                E2E::real::moveTo(from + (edge - from) * step / Steps);
            return QTest::qWaitFor([list, end] { return list->property(end).toBool(); }, 15000);
        };

        const QPoint nearBottom(area.center().x(), area.bottom() - 6);
        const bool reachedEnd = holdNear(E2E::windowRect(first).center(), nearBottom, "atYEnd");
        if (!reachedEnd)
            E2E::real::release();
        QVERIFY2(reachedEnd, "the list did not scroll to its end during the drag");
        const QRect last = rowRect(8);
        QVERIFY(area.contains(last.center()));
        E2E::real::moveTo(QPoint(last.center().x(), last.bottom() - last.height() / 4));
        QTRY_VERIFY(line->isVisible());
        QVERIFY2(qAbs(E2E::windowRect(line).center().y() - last.bottom()) < last.height() / 4,
                 qPrintable(QStringLiteral("line at %1, last page ends at %2")
                                .arg(E2E::windowRect(line).center().y())
                                .arg(last.bottom())));
        E2E::shot(QStringLiteral("23-page-list-drop-line-below-the-last"));
        E2E::real::release();
        QTRY_COMPARE(pageColours(document), QStringLiteral("????????R"));

        // Back up from the end to above the first page. The list is filled again after the
        // move and settles on the moved page.
        QTRY_VERIFY(area.contains(rowRect(8).center()));
        const QRect moved = rowRect(8);
        const QPoint nearTop(area.center().x(), area.top() + 6);
        const bool reachedTop = holdNear(moved.center(), nearTop, "atYBeginning");
        if (!reachedTop)
            E2E::real::release();
        QVERIFY2(reachedTop, "the list did not scroll to its top during the drag");
        const QRect top = rowRect(0);
        E2E::real::moveTo(QPoint(top.center().x(), top.top() + top.height() / 4));
        QTRY_VERIFY(line->isVisible());
        const QRect lineRect = E2E::windowRect(line);
        QVERIFY2(area.contains(lineRect.center()) && lineRect.center().y() <= top.top() + top.height() / 4,
                 qPrintable(QStringLiteral("line at %1, first page starts at %2")
                                .arg(lineRect.center().y())
                                .arg(top.top())));
        E2E::shot(QStringLiteral("24-page-list-drop-line-above-the-first"));
        E2E::real::release();
        QTRY_COMPARE(pageColours(document), QStringLiteral("R????????"));
        E2E::shot(QStringLiteral("25-page-list-dragged-back"));
    }

    // The page's colour, from the document's properties or from the bucket's offer, shows
    // in the page list as on the page while it is tried, and there and in the page bar's row
    // once it is confirmed, and after its undo.
    void pageColourShowsInThePageBarRow_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("page properties") << "docPageColour";
        QTest::newRow("bucket's offer") << "toolBucket";
    }

    void pageColourShowsInThePageBarRow()
    {
        QFETCH(QString, road);
        CVDMainWindow *window = E2E::window();
        IDocument *document = newDocumentOf(2);
        QVERIFY(document);
        IVdPage *page = document->getPage(0);
        QVERIFY(E2E::real::click(QStringLiteral("topPageBar")));
        QTRY_VERIFY(window->pageBar() && window->pageBar()->isVisible());
        CMultiPageNavigationBar *bar = window->pageBar();
        const auto closeBar = qScopeGuard([window, bar, document] {
            if (bar->isListShown())
                bar->slot_ShowHide();
            window->setPageBarShown(false);
            document->setModified(false);
        });
        QPushButton *listButton = bar->slotButton(8);
        E2E::real::click(centreOf(listButton, listButton->rect()));
        QTRY_VERIFY(bar->isListShown());
        QListWidget *list = bar->pageList();
        QTRY_COMPARE(list->count(), 2);
        // The rows are made anew as the document changes: the first one as it is now.
        const auto firstRowShowsItsPage = [list, page] {
            auto *row = list->count() > 0 ? qobject_cast<ListBuddy *>(list->itemWidget(list->item(0))) : nullptr;
            const QRect item = list->visualItemRect(list->item(0)) & list->viewport()->rect();
            return row
                && rowShowsItsPage(row, page, QRect(list->viewport()->mapTo(E2E::window(), item.topLeft()), item.size()));
        };
        QTRY_VERIFY(firstRowShowsItsPage());

        // Nothing chosen: the properties' page colour, or the bucket, which offers it.
        page->setSelection({});
        if (road == QLatin1String("docPageColour"))
            QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        QVERIFY(E2E::waitForItem(road));
        QVERIFY(E2E::real::click(road));
        QQuickItem *hex = E2E::waitForItem(QStringLiteral("colorSelectorHex"));
        QVERIFY(hex);
        E2E::real::click(E2E::windowRect(hex).center());
        E2E::real::key(Qt::Key_A, Qt::ControlModifier);
        E2E::real::type(QStringLiteral("2060c0"));
        E2E::real::key(Qt::Key_Return);
        const QColor tried(0x20, 0x60, 0xc0);
        QTRY_COMPARE(page->renderPageImage(QSize(40, 30), true).pixelColor(20, 15), tried);
        // The page list shows the colour tried as the page does.
        QQuickItem *thumb = E2E::waitForItem(QStringLiteral("multiPageThumb_0"));
        QVERIFY(thumb);
        QVERIFY(E2E::waitForPixel(QStringLiteral("23-page-colour-tried-") + road, E2E::windowRect(thumb).center(), tried,
                                  1000));
        QVERIFY(E2E::real::click(QStringLiteral("colorSelectorConfirm")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("colorSelectorHex")) || !E2E::item(QStringLiteral("colorSelectorHex"))->isVisible());
        QCOMPARE(page->renderPageImage(QSize(40, 30), true).pixelColor(20, 15), tried);
        E2E::shot(QStringLiteral("23a-page-colour-confirmed-") + road);
        QTRY_VERIFY(firstRowShowsItsPage());
        // The page list agrees.
        thumb = E2E::waitForItem(QStringLiteral("multiPageThumb_0"));
        QVERIFY(thumb);
        QVERIFY(E2E::waitForPixel(QStringLiteral("23b-page-colour-confirmed-") + road, E2E::windowRect(thumb).center(),
                                  tried, 1000));

        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(page->renderPageImage(QSize(40, 30), true).pixelColor(20, 15), QColor(Qt::white));
        QTRY_VERIFY(firstRowShowsItsPage());
        E2E::shot(QStringLiteral("23c-page-colour-undone-") + road);
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestPages; });
}

#include "tst_pages.moc"
