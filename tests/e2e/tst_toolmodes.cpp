// The left tool bar's deform tool, the top bar's undo and adjust pens in the running application.
#include "BoxCloser.h"
#include "E2EDriver.h"

#include "CBaseObject.h"
#include "CLayerController.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDMsgBox.h"
#include "CVDRootObject.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsItem>
#include <QLabel>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// The darken pen paints through the painter brush.
constexpr int PainterBrushTool = 304;

// The window's layer rows and object lookup, for a picture put on the page by the engine.
struct WindowPeek : CVDMainWindow {
    static constexpr auto objects = &WindowPeek::m_objectMap;
};

struct ObjectPeek : CBaseObject {
    static QSet<int> disabledHandles(CVDRootObject *object)
    {
        constexpr auto handles = &ObjectPeek::m_disabledHandles;
        return CBaseObject::fromRoot(object)->*handles;
    }
};

bool toolChecked(const QString &name)
{
    QQuickItem *item = E2E::item(name);
    return item && item->property("checked").toBool();
}

} // namespace

class TestToolModesE2E : public QObject
{
    Q_OBJECT

    CVDRootObject *m_picture = nullptr;

    IVdPage *page() const { return E2E::window()->GetCurrentPage(); }

    // Where a scene point of the page shows, in window coordinates.
    QPoint windowPoint(const QPointF &scenePoint) const
    {
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        return view->mapTo(E2E::window(), view->mapFromScene(scenePoint));
    }

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void deformWithNothingSelectedWarnsAndKeepsTheTool()
    {
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        QTRY_VERIFY(toolChecked(QStringLiteral("toolSelect")));

        QString shown;
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<CVDMsgBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            answer.stop();
            shown = box->findChild<QLabel *>(QStringLiteral("textLabel"))->text();
            E2E::shot(QStringLiteral("01-deform-needs-a-selection"));
            const QList<QAbstractButton *> buttons = box->findChildren<QAbstractButton *>();
            QVERIFY(!buttons.isEmpty());
            QTest::mouseClick(buttons.last(), Qt::LeftButton);
        });
        answer.start();
        QVERIFY(E2E::click(QStringLiteral("toolDeform")));
        QTRY_VERIFY(!shown.isEmpty());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(E2E::window()->getAction(), int(CVDMainWindow::SELECT));
        QTRY_VERIFY(toolChecked(QStringLiteral("toolSelect")));
        QVERIFY(!toolChecked(QStringLiteral("toolDeform")));
        E2E::shot(QStringLiteral("02-previous-tool-kept"));
    }

    void deformOnAPictureKeepsOnlyItsCorners()
    {
        QImage image(320, 200, QImage::Format_ARGB32);
        image.fill(QColor(40, 160, 90));
        m_picture = GetFramework()->createObjectFromImage(3, image, -1, true, page());
        QVERIFY(m_picture);
        QVERIFY(page()->addObject(m_picture, QPointF(120, 100), true, false));
        page()->setSelection({m_picture});
        // The layer panel lists the picture as the selected main row.
        CLayerController *layers = E2E::window()->layerController();
        const QString id = CLayerController::objectId(m_picture);
        if (layers->getIndexByObjId(id) < 0) {
            // Until the window lists new objects itself: a plain row without a preview.
            layers->fillLayerList({QVariantMap{{"objId", id}, {"name", "picture"}, {"obj_show", true},
                                               {"obj_visible", true}, {"obj_level", 0}}});
            layers->updateAllLayers();
            (E2E::window()->*WindowPeek::objects).insert(id, m_picture);
        }
        const int row = layers->getIndexByObjId(id);
        layers->setLayerSelected(row, true);
        layers->setLayerMain(row, true);

        QVERIFY(E2E::click(QStringLiteral("toolDeform")));
        QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::DEFORM));
        QTRY_VERIFY(toolChecked(QStringLiteral("toolDeform")));
        QVERIFY(E2E::waitForItem(QStringLiteral("deformType_horizontal_stretch")));
        const QSet<int> off = ObjectPeek::disabledHandles(m_picture);
        for (int handle : {2, 22, 24, 25, 27})
            QVERIFY2(off.contains(handle), qPrintable(QString::number(handle)));
        for (int handle : {20, 21, 23, 26})
            QVERIFY2(!off.contains(handle), qPrintable(QString::number(handle)));
        QCOMPARE(GetFramework()->getStringValue(QStringLiteral("transform_tool")), QStringLiteral("deform"));
        E2E::shot(QStringLiteral("03-deform-corners"));
    }

    void undoPutsAMovedPictureBack()
    {
        QVERIFY(m_picture);
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::SELECT));
        QGraphicsItem *item = m_picture->GetGraphicsItemPtr();
        const QPointF before = item->pos();
        const QPoint from = windowPoint(item->sceneBoundingRect().center());
        const QPoint to = from + QPoint(90, 60);
        E2E::drag(from, to);
        QTRY_VERIFY(item->pos() != before);
        E2E::shot(QStringLiteral("04-picture-moved"));

        IFramework *framework = GetFramework();
        QVERIFY(framework->canUndo());
        QQuickItem *undo = E2E::item(QStringLiteral("topUndo"));
        QVERIFY(undo);
        QTRY_VERIFY(undo->isEnabled());
        QVERIFY(E2E::click(QStringLiteral("topUndo")));
        QTRY_COMPARE(item->pos(), before);
        E2E::shot(QStringLiteral("05-undo-puts-it-back"));
    }

    void adjustPenButtonsTellTheLeftToolBar()
    {
        QVERIFY(m_picture);
        page()->setSelection({m_picture});
        // The adjust pen's mode key shows its buttons in the top bar.
        emit E2E::window()->objectSelectionChanged(QStringLiteral("adjustPen"));
        QVERIFY(E2E::waitForItem(QStringLiteral("adjustPen_dark")));
        QSignalSpy clicked(E2E::window(), &CVDMainWindow::notifyLeftToolAdjustPenClicked);
        QVERIFY(E2E::click(QStringLiteral("adjustPen_dark")));
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toString(), QStringLiteral("dark"));
        // The pen is selected on the picture and gets its record.
        QTRY_COMPARE(GetFramework()->getCurrentTool(), PainterBrushTool);
        const QVariantMap record = E2E::window()->getParamForImageSelect();
        QCOMPARE(record.value(QStringLiteral("type")).toString(), QStringLiteral("graffito"));
        QCOMPARE(record.value(QStringLiteral("pen_type")).toString(), QStringLiteral("dark"));
        E2E::shot(QStringLiteral("06-adjust-pens"));
        emit E2E::window()->objectSelectionChanged(QStringLiteral("clicknull"));
    }

    void anAdjustPenWithNothingSelectedSaysSo()
    {
        page()->clearSelection();
        emit E2E::window()->objectSelectionChanged(QStringLiteral("adjustPen"));
        QVERIFY(E2E::waitForItem(QStringLiteral("adjustPen_bright")));
        const QVariantMap before = E2E::window()->getParamForImageSelect();
        {
            BoxCloser boxes;
            QVERIFY(E2E::click(QStringLiteral("adjustPen_bright")));
            QTRY_VERIFY(boxes.texts().contains(QStringLiteral("Please select an object first.")));
        }
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(E2E::window()->getParamForImageSelect(), before);
        E2E::shot(QStringLiteral("07-adjust-pen-refused"));
        emit E2E::window()->objectSelectionChanged(QStringLiteral("clicknull"));
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestToolModesE2E; });
}

#include "tst_toolmodes.moc"
