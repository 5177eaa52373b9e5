// The engine's reports in the running application: a picture's layer row shows its
// preview, moves of the picture fill the history list, and a click on a history row
// steps the picture back and forth.
#include "E2EDriver.h"

#include "CLayerController.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QQuickItem>
#include <QtTest>

namespace {

// Fills the picture and is also the colour expected at the centre of its preview.
const QColor PictureColour(0, 128, 128);

// -1 stands for a list that is not there, so a caller can tell it from an empty history, which
// gives 0.
int historyCount()
{
    QQuickItem *list = E2E::item(QStringLiteral("historyListView"));
    return list ? list->property("count").toInt() : -1;
}

// Gives -1 for a row that is not found, a value that can't pass for the full opacity of 1.0.
qreal rowOpacity(int row)
{
    QQuickItem *item = E2E::item(QStringLiteral("historyItem_%1").arg(row));
    return item ? item->opacity() : -1;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and the second needs the picture that the
// first put on the page and kept in m_picture.
class TestNotify : public QObject
{
    Q_OBJECT

    CVDRootObject *m_picture = nullptr;

    // Goes from scene to viewport to window coordinates, so the result holds only for the view's
    // present scroll and zoom.
    QPoint windowPosOf(const QPointF &scenePos) const
    {
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        return view->viewport()->mapTo(E2E::window(), view->mapFromScene(scenePos));
    }

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void pictureRowShowsItsPreview()
    {
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        CVDMainWindow *window = E2E::window();
        QTRY_VERIFY(window->getCurrentCanvasView()->isVisible());
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(page);

        // The picture goes on the canvas through the engine, as an opened picture would.
        QImage picture(400, 300, QImage::Format_ARGB32);
        picture.fill(PictureColour);
        m_picture = window->framework()->createObjectFromImage(3, picture, 0, true, page);
        QVERIFY(m_picture);
        QVERIFY(page->addObject(m_picture, QPointF(200, 150), false, false));
        page->setSelection({m_picture});
        window->updateObjectList(true, true);
        CLayerController *layers = window->layerController();
        // Until the rows follow the page by themselves, the picture's row is added here.
        if (layers->getCount() == 0)
            layers->addLayerItem(0, m_picture, 0, QString(), false, false);
        // Called once the row is sure to exist, as it is the row's preview that is checked next.
        layers->updateLayerImages(CLayerController::objectId(m_picture));

        QQuickItem *preview = E2E::waitForItem(QStringLiteral("objListPreview_0"));
        QVERIFY(preview);
        QTRY_COMPARE(preview->property("status").toInt(), 1); // Image.Ready
        QVERIFY(E2E::waitForPixel(QStringLiteral("01-layer-preview"), E2E::windowRect(preview).center(),
                                  PictureColour));
    }

    void dragsFillTheHistoryAndRowsStepThroughThem()
    {
        QVERIFY(m_picture);
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(E2E::window()->getAction(), 0);
        QVERIFY(E2E::waitForItem(QStringLiteral("historyListView")));
        // The history may already hold entries, so every later count and row number is relative to
        // this one.
        const int before = historyCount();
        QVERIFY(before >= 0);

        const QPointF start = m_picture->getPos();
        const QPoint drag(80, 40);
        // Half of the 400 x 300 picture is added to its position, so the press lands in its
        // middle.
        QPoint from = windowPosOf(start + QPointF(200, 150));
        E2E::drag(from, from + drag);
        QTRY_VERIFY(m_picture->getPos() != start);
        // Read back rather than worked out from the drag, which is in window pixels while
        // positions are in scene units.
        const QPointF first = m_picture->getPos();
        QTRY_COMPARE(historyCount(), before + 1);

        // The picture has moved, so the place to press is worked out again.
        from = windowPosOf(first + QPointF(200, 150));
        E2E::drag(from, from + drag);
        QTRY_VERIFY(m_picture->getPos() != first);
        const QPointF second = m_picture->getPos();
        QTRY_COMPARE(historyCount(), before + 2);
        // Rows count from 0: with 3 entries before, the moves are rows 3 and 4, and the newest is
        // fully opaque.
        QTRY_COMPARE(rowOpacity(before + 1), 1.0);
        E2E::shot(QStringLiteral("02-two-moves"));

        // The first move's row: the second move is undone and dimmed.
        QVERIFY(E2E::click(QStringLiteral("historyItem_%1").arg(before)));
        QTRY_COMPARE(m_picture->getPos(), first);
        QTRY_VERIFY(rowOpacity(before + 1) < 1.0);
        QCOMPARE(rowOpacity(before), 1.0);
        E2E::shot(QStringLiteral("03-back-to-first-move"));

        // The undone move must still be in the list: clicking its row brings back the second
        // position and full opacity.
        QVERIFY(E2E::click(QStringLiteral("historyItem_%1").arg(before + 1)));
        QTRY_COMPARE(m_picture->getPos(), second);
        QTRY_COMPARE(rowOpacity(before + 1), 1.0);
        E2E::shot(QStringLiteral("04-forward-to-second-move"));
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestNotify; });
}

#include "tst_notify.moc"
