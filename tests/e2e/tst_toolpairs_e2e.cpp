// Every tool after every other in a fresh start: a tool's button takes up that tool whatever
// came before. Take one and drag with it on the empty page, take the next and drag with it:
// the second drag does the second tool's work and nothing else. The shape tools run first,
// before any pen was taken, and the pen after them goes through the X server as a person's
// click and drag do.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IVdPage.h"

#include <QHash>
#include <QList>
#include <QQuickItem>
#include <QtTest>

#include <algorithm>

class TestToolPairs : public QObject
{
    Q_OBJECT

    IVdPage *page() const { return E2E::window()->GetCurrentPage(); }

    static bool pairToolChecked(const QString &name)
    {
        QQuickItem *item = E2E::item(name);
        return item && item->property("checked").toBool();
    }

    // The kind of object a drag of the tool makes on the empty page; 0 for none.
    static int madeBy(const QString &tool)
    {
        if (tool == QLatin1String("toolPen"))
            return ObjectType::BrushStroke;
        if (tool == QLatin1String("toolSign"))
            return ObjectType::MathObject;
        if (tool == QLatin1String("toolVectorShapes"))
            return ObjectType::SvgObject;
        return 0;
    }

    // The kinds of the page's objects that are not in before, one entry an object.
    QList<int> made(const QList<CVDRootObject *> &before) const
    {
        QList<int> kinds;
        for (CVDRootObject *object : page()->getObjects())
            if (!before.contains(object))
                kinds << object->GetType();
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    }

    // Where a scene point of the page shows, in window coordinates.
    static QPoint pagePoint(const QPointF &scenePoint)
    {
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        return view->mapTo(E2E::window(), view->mapFromScene(scenePoint));
    }

private slots:
    void initTestCase()
    {
        CVDMainWindow *window = E2E::window();
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        QVERIFY(page());
    }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void everyToolAfterEveryOther_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("realInput");
        // The shape tools first: the pen's first taking comes after them.
        const QStringList tools{"toolVectorShapes", "toolSign", "toolPen", "toolSelect", "toolHand"};
        for (const QString &first : tools)
            for (const QString &second : tools) {
                const bool penAfterShape = second == QLatin1String("toolPen")
                    && (first == QLatin1String("toolSign") || first == QLatin1String("toolVectorShapes"));
                QTest::newRow(qPrintable(first + QStringLiteral(" then ") + second)) << first << second << penAfterShape;
            }
    }

    void everyToolAfterEveryOther()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, realInput);
        page()->clearSelection();
        page()->deleteObjects(page()->getObjects(), false);
        QVERIFY(E2E::click(QStringLiteral("topZoomFit")));
        const QRectF pageRect = page()->getPageRect();
        const auto at = [&pageRect](double x, double y) {
            return pageRect.topLeft() + QPointF(pageRect.width() * x, pageRect.height() * y);
        };
        // Two empty stretches of the page, one for each tool.
        const QPointF firstFrom = at(0.1, 0.15), firstTo = at(0.35, 0.4);
        const QPointF secondFrom = at(0.6, 0.55), secondTo = at(0.85, 0.8);
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        QTRY_VERIFY(view->viewport()->rect().contains(view->mapFromScene(firstFrom))
                    && view->viewport()->rect().contains(view->mapFromScene(secondTo)));

        QVERIFY(E2E::click(first));
        QTRY_VERIFY(pairToolChecked(first));
        E2E::drag(pagePoint(firstFrom), pagePoint(firstTo));
        QTRY_COMPARE(made({}), madeBy(first) ? QList<int>{madeBy(first)} : QList<int>());
        const QList<CVDRootObject *> before = page()->getObjects();
        QHash<CVDRootObject *, QPointF> places;
        for (CVDRootObject *object : before)
            places.insert(object, object->getPos());

        if (realInput)
            QVERIFY(E2E::real::click(second));
        else
            QVERIFY(E2E::click(second));
        QTRY_VERIFY(pairToolChecked(second));
        if (realInput)
            E2E::real::drag(pagePoint(secondFrom), pagePoint(secondTo));
        else
            E2E::drag(pagePoint(secondFrom), pagePoint(secondTo));
        QTRY_COMPARE(made(before), madeBy(second) ? QList<int>{madeBy(second)} : QList<int>());
        // What the first tool made stays where it was.
        for (auto it = places.cbegin(); it != places.cend(); ++it)
            QCOMPARE(it.key()->getPos(), it.value());
        if (realInput)
            E2E::shot(QStringLiteral("%1-after-%2").arg(second, first));
    }
};

INKVANE_E2E_CLASS(toolpairs_e2e, TestToolPairs)

#include "tst_toolpairs_e2e.moc"
