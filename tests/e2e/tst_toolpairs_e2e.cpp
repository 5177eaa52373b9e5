// Every tool after every other in a fresh start: a tool's button takes up that tool whatever
// came before. Take one and drag with it on the empty page, take the next and drag with it:
// the second drag does the second tool's work and nothing else. The shape tools run first,
// before any pen was taken, and the pen after them goes through the X server as a person's
// click and drag do. Then every tool by its button, with a person's click, drag, double click
// or handle drag on each kind of target: the expected effect, and only that, in the page and
// in History.
#include "BoxCloser.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "CPageBgProp.h"
#include "FileDialogs.h"

#include <QApplication>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QMenu>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// What a gesture did to the object it was made on.
enum class Geometry { Still, Moved, Resized, Turned, Gone };

QString geometryName(Geometry geometry)
{
    switch (geometry) {
    case Geometry::Still: return QStringLiteral("still");
    case Geometry::Moved: return QStringLiteral("moved");
    case Geometry::Resized: return QStringLiteral("resized");
    case Geometry::Turned: return QStringLiteral("turned");
    case Geometry::Gone: return QStringLiteral("gone");
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Geometry)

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


    static CObjectListModel *historyModel()
    {
        return qobject_cast<CObjectListModel *>(E2E::window()->quickWidget()->rootContext()->contextProperty(
            QStringLiteral("historyListModel")).value<QObject *>());
    }

    // The names of History's steps that are done, oldest first.
    static QStringList doneSteps()
    {
        QStringList names;
        CObjectListModel *history = historyModel();
        for (int i = 0; history && i < history->length(); ++i)
            if (history->get(i, QStringLiteral("action_done")).toBool())
                names << history->get(i, QStringLiteral("action_name")).toString();
        return names;
    }

    static QPoint windowPoint(const QPointF &scenePoint) { return pagePoint(scenePoint); }

    // A page point at fractions of the page.
    QPointF at(double x, double y) const
    {
        const QRectF rect = page()->getPageRect();
        return rect.topLeft() + QPointF(rect.width() * x, rect.height() * y);
    }

    // The page as a fresh start leaves it: no objects, no region, no crop frame, no history.
    void emptyPage()
    {
        CVDMainWindow *window = E2E::window();
        if (page()->isCanvasCutting())
            window->leaveCanvasCutting();
        page()->setEditingObject(nullptr, true);
        window->setParamForImageSelect({{"type", "select"}, {"action", "cancel"}});
        page()->clearSelection();
        page()->deleteObjects(page()->getObjects(), false);
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        QTRY_VERIFY(pairToolChecked(QStringLiteral("toolSelect")));
        GetFramework()->getCurrentDocument()->clearUndo();
        E2E::window()->updateUndoHistoryModel();
        QTRY_COMPARE(doneSteps(), QStringList());
    }

    // A grey picture in the page's middle, selected as its layer row.
    CVDRootObject *putPicture()
    {
        QImage image(QSize(400, 260), QImage::Format_ARGB32);
        image.fill(QColor(120, 130, 140));
        CVDRootObject *picture = GetFramework()->createObjectFromImage(3, image, -1, true, page());
        if (!picture || !page()->addObject(picture, at(0.5, 0.5) - QPointF(200, 130), true, false))
            return nullptr;
        page()->setSelection({picture});
        E2E::window()->updateObjectList(true, true);
        return picture;
    }

    // What the gesture of a row is made on: its object (null for the page) and where.
    struct Target {
        CVDRootObject *object = nullptr;
        QPointF centre;
    };

    // Lays the row's target out with the window's own tools (events from inside the process:
    // the row's own tool and gesture go through the X server).
    Target makeTarget(const QString &kind)
    {
        Target target;
        target.centre = at(0.3, 0.3);
        if (kind == QLatin1String("empty"))
            return target;
        if (kind == QLatin1String("picture") || kind == QLatin1String("selection") || kind == QLatin1String("crop")) {
            target.object = putPicture();
            if (!target.object)
                return target;
            target.centre = target.object->GetGraphicsItemPtr()->sceneBoundingRect().center();
            if (kind == QLatin1String("selection")) {
                E2E::click(QStringLiteral("tool_selection"));
                QTest::qWait(300); // the shape arrives a moment after the tool
                E2E::drag(pagePoint(target.centre - QPointF(120, 80)), pagePoint(target.centre + QPointF(120, 80)));
                auto *selection = page()->getSelectionObject();
                if (!QTest::qWaitFor([selection] { return selection && selection->hasSelectionRegion(); }))
                    target.object = nullptr;
                E2E::click(QStringLiteral("toolSelect"));
                page()->setSelection({target.object});
            }
            return target;
        }
        if (kind == QLatin1String("shape")) {
            E2E::click(QStringLiteral("toolSign"));
            E2E::drag(pagePoint(at(0.4, 0.35)), pagePoint(at(0.6, 0.65)));
            (void)QTest::qWaitFor([this] { return !page()->getObjects().isEmpty(); });
            target.object = page()->getObjects().value(0);
            E2E::click(QStringLiteral("toolSelect"));
            if (target.object) {
                page()->setSelection({target.object});
                target.centre = target.object->GetGraphicsItemPtr()->sceneBoundingRect().center();
            }
            return target;
        }
        if (kind == QLatin1String("text") || kind == QLatin1String("emptied")) {
            E2E::real::click(QStringLiteral("toolText"));
            E2E::real::click(pagePoint(at(0.4, 0.4)));
            (void)QTest::qWaitFor([this] { return !page()->getObjects().isEmpty() && page()->getEditingObject(); });
            E2E::real::type(QStringLiteral("Words"));
            CVDRootObject *text = page()->getObjects().value(0);
            (void)QTest::qWaitFor([text] { return text && text->getAllAttributes().value("text").toString() == "Words"; });
            E2E::real::key(Qt::Key_Escape);
            (void)QTest::qWaitFor([this] { return !page()->getEditingObject(); });
            if (kind == QLatin1String("emptied")) {
                // The typing undone leaves the text object without words.
                E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
                (void)QTest::qWaitFor([text] { return text && text->getAllAttributes().value("text").toString().isEmpty(); });
            }
            E2E::click(QStringLiteral("toolSelect"));
            target.object = text;
            if (text) {
                page()->setSelection({text});
                target.centre = text->GetGraphicsItemPtr()->sceneBoundingRect().center();
            }
            return target;
        }
        return target;
    }

    static QRectF placeOf(CVDRootObject *object)
    {
        QGraphicsItem *item = object ? object->GetGraphicsItemPtr() : nullptr;
        return item ? item->sceneBoundingRect() : QRectF();
    }
    QRectF frameRect() const
    {
        CVDRootObject *frame = page()->isCutterShown() ? page()->getCutterObject() : nullptr;
        QGraphicsItem *item = frame ? frame->GetGraphicsItemPtr() : nullptr;
        return item ? item->sceneTransform().mapRect(frame->getClientRect()) : QRectF();
    }

    // The tip a command of the top bar shows, which is also its entry in the more menu.
    static QString tipOf(const QString &objectName)
    {
        QQuickItem *item = E2E::item(objectName);
        return item ? item->property("tip").toString() : QString();
    }

    // Makes the window as narrow as it goes, so the top bar folds its least used commands
    // into the more menu; false when the named command still shows.
    bool narrowUntilFolded(const QString &command)
    {
        CVDMainWindow *window = E2E::window();
        if (!m_wasMaximised && window->size() == window->minimumSize())
            return !E2E::item(command)->isVisible();
        m_wasMaximised = window->isMaximized();
        m_fullSize = window->size();
        window->showNormal();
        window->resize(window->minimumSize());
        return QTest::qWaitFor([window, command] {
            QQuickItem *item = E2E::item(command);
            return window->size() == window->minimumSize() && item && !item->isVisible()
                && E2E::item(QStringLiteral("topMore"))->isVisible();
        }, E2E::StepTimeoutMs);
    }

    void restoreWidth()
    {
        CVDMainWindow *window = E2E::window();
        if (m_fullSize.isEmpty())
            return;
        if (m_wasMaximised)
            window->showMaximized();
        else
            window->resize(m_fullSize);
        const QSize full = m_fullSize;
        m_fullSize = QSize();
        m_wasMaximised = false;
        (void)QTest::qWaitFor([window, full] { return window->size() == full; }, E2E::StepTimeoutMs);
    }

    // Follows a road as a person does, each leg a button's name and the entries of the menus
    // it opens, split by ">": "topImageMenu>Mirror". A leg that starts with the more button's
    // "⋮" names a command the narrow bar folded, by its button: "⋮>topImageMenu>Mirror".
    // Legs are separated by ",".
    bool follow(const QString &road)
    {
        for (const QString &leg : road.split(QLatin1Char(','))) {
            QStringList parts = leg.split(QLatin1Char('>'));
            QString button = parts.takeFirst();
            if (button == QStringLiteral("⋮")) {
                const QString folded = parts.takeFirst();
                if (!narrowUntilFolded(folded)) {
                    qWarning("%s still shows on the narrowest bar", qPrintable(folded));
                    return false;
                }
                parts.prepend(tipOf(folded));
                button = QStringLiteral("topMore");
            }
            if (parts.isEmpty()) {
                if (!E2E::real::click(button))
                    return false;
                continue;
            }
            if (!E2E::chooseMenuEntry(button, parts.takeFirst()))
                return false;
            for (const QString &entry : qAsConst(parts))
                if (!E2E::real::chooseInOpenMenu(entry))
                    return false;
        }
        return true;
    }

    // The done steps as they are after the expected ones: a name adds a step, a name after
    // "-" takes the last step of that name back (an undo).
    static QStringList afterSteps(QStringList steps, const QStringList &expected)
    {
        for (const QString &step : expected) {
            if (step.startsWith(QLatin1Char('-'))) {
                const int last = steps.lastIndexOf(step.mid(1));
                if (last >= 0)
                    steps = steps.mid(0, last);
            } else if (step.startsWith(QLatin1Char('+'))) {
                steps << step.mid(1);
            } else {
                steps << step;
            }
        }
        return steps;
    }

    bool m_wasMaximised = false;
    QSize m_fullSize;
    QTemporaryDir m_files;

private slots:
    void initTestCase()
    {
        CVDMainWindow *window = E2E::window();
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        QVERIFY(page());
        // What the inserting commands ask for.
        const QString path = m_files.filePath(QStringLiteral("insert.png"));
        QImage picture(QSize(160, 120), QImage::Format_RGB32);
        picture.fill(QColor(40, 160, 90));
        QVERIFY(picture.save(path));
        FileDialogs::setAnswerer([path](const FileDialogs::Request &) { return FileDialogs::Answer{{path}, QString()}; });
    }

    void cleanupTestCase() { FileDialogs::setAnswerer({}); }

    void cleanup()
    {
        restoreWidth();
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

    // Every tool of the left bar, taken with a person's click on its button, then a click,
    // drag, double click or handle drag on each kind of target. Each row names the History
    // steps it adds, the kinds of objects it makes, what it does to the target, and the
    // box that speaks (none when empty); anything else it does fails the row.
    void everyToolOnEveryTarget_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<Geometry>("geometry");
        QTest::addColumn<QString>("box");
        const QStringList none;
        const QStringList add{"Add object"};
        const QList<int> nothing;
        const auto row = [](const char *tool, const char *gesture, const char *target) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(tool, gesture, target)))
                << QString(tool) << QString(gesture) << QString(target);
        };
        // The select tool picks, moves and resizes; it never adds.
        row("toolSelect", "click", "empty") << none << nothing << Geometry::Still << "";
        row("toolSelect", "drag", "empty") << none << nothing << Geometry::Still << "";
        row("toolSelect", "drag", "picture") << QStringList{"Move"} << nothing << Geometry::Moved << "";
        row("toolSelect", "drag", "shape") << QStringList{"Move"} << nothing << Geometry::Moved << "";
        row("toolSelect", "handle", "shape") << QStringList{"Resize"} << nothing << Geometry::Resized << "";
        row("toolSelect", "double", "shape") << none << nothing << Geometry::Still << "";
        row("toolSelect", "drag", "text") << QStringList{"Move"} << nothing << Geometry::Moved << "";
        // The hand pans the view: the document is left alone.
        row("toolHand", "drag", "empty") << none << nothing << Geometry::Still << "";
        row("toolHand", "drag", "shape") << none << nothing << Geometry::Still << "";
        row("toolHand", "drag", "picture") << none << nothing << Geometry::Still << "";
        // The pens and shapes draw a new object wherever the drag runs, on top of what is there.
        row("toolPen", "drag", "empty") << add << QList<int>{ObjectType::BrushStroke} << Geometry::Still << "";
        row("toolPen", "drag", "shape") << add << QList<int>{ObjectType::BrushStroke} << Geometry::Still << "";
        row("toolPen", "drag", "picture") << add << QList<int>{ObjectType::BrushStroke} << Geometry::Still << "";
        row("toolPen", "drag", "emptied") << add << QList<int>{ObjectType::BrushStroke} << Geometry::Still << "";
        row("toolSign", "drag", "empty") << add << QList<int>{ObjectType::MathObject} << Geometry::Still << "";
        row("toolSign", "drag", "picture") << add << QList<int>{ObjectType::MathObject} << Geometry::Still << "";
        // Taking the shapes tool with a shape selected shows its style: no step.
        row("toolSign", "none", "shape") << none << nothing << Geometry::Still << "";
        row("toolVectorShapes", "drag", "empty") << add << QList<int>{ObjectType::SvgObject} << Geometry::Still << "";
        row("toolVectorShapes", "drag", "text") << add << QList<int>{ObjectType::SvgObject} << Geometry::Still << "";
        // The selection tools work on the picture, and a shape or text selected when one is
        // taken is let go, not offered to be turned into a picture.
        row("tool_selection", "drag", "picture") << none << nothing << Geometry::Still << "";
        row("tool_selection", "drag", "selection") << none << nothing << Geometry::Still << "";
        row("tool_lasso", "none", "shape") << none << nothing << Geometry::Still << "";
        row("tool_lasso", "none", "text") << none << nothing << Geometry::Still << "";
        row("tool_polygon", "none", "shape") << none << nothing << Geometry::Still << "";
        // The pixel tools that need a picture ask before they turn a shape into one (No here).
        row("toolBucket", "none", "shape") << none << nothing << Geometry::Still << "Convert";
        row("toolDeform", "none", "text") << none << nothing << Geometry::Still << "Convert";
        // A handle of the crop frame reshapes the frame, whatever the tool: nothing is drawn.
        row("toolSelect", "handle", "crop") << none << nothing << Geometry::Still << "";
        row("toolBrush", "handle", "crop") << none << nothing << Geometry::Still << "";
        row("toolEraser", "handle", "crop") << none << nothing << Geometry::Still << "";
        row("toolPen", "handle", "crop") << none << nothing << Geometry::Still << "";
        row("toolSign", "handle", "crop") << none << nothing << Geometry::Still << "";
        row("toolVectorShapes", "handle", "crop") << none << nothing << Geometry::Still << "";
        row("tool_selection", "handle", "crop") << none << nothing << Geometry::Still << "";
        row("toolHand", "handle", "crop") << none << nothing << Geometry::Still << "";
        // The zoom's click zooms the view only.
        row("toolLoupe", "click", "picture") << none << nothing << Geometry::Still << "";
        row("toolLoupe", "click", "empty") << none << nothing << Geometry::Still << "";
        // A click on a text an undo left empty picks it: its handles cover its middle, and
        // only a drag of one resizes.
        row("toolSelect", "click", "emptied") << none << nothing << Geometry::Still << "";

        // The top bar's commands. Undo and redo take back and give back the last step.
        row("topUndo", "none", "shape") << QStringList{"-Add object"} << nothing << Geometry::Gone << "";
        row("topRedo", "none", "emptied") << QStringList{"+Edit text"} << nothing << Geometry::Resized << "";
        // The zooms and the panels leave the document alone.
        row("topZoomNormal", "none", "picture") << none << nothing << Geometry::Still << "";
        row("topZoomFit", "none", "text") << none << nothing << Geometry::Still << "";
        row("topZoomMenu>Width adaptation", "none", "shape") << none << nothing << Geometry::Still << "";
        row("topCanvas", "none", "shape") << none << nothing << Geometry::Still << "";
        row("topPageBar", "none", "picture") << none << nothing << Geometry::Still << "";
        row("add_material_tool", "none", "empty") << none << nothing << Geometry::Still << "";
        // The crop frame lies over what is under it: its handle and inside reshape and move it.
        row("topCrop", "handle", "picture") << none << nothing << Geometry::Still << "";
        row("topCrop", "drag", "shape") << none << nothing << Geometry::Still << "";
        row("topCrop", "handle", "selection") << none << nothing << Geometry::Still << "";
        // Clearing takes every object away in one step and leaves a blank layer.
        row("topClearPage", "none", "picture") << QStringList{"Clear"} << QList<int>{ObjectType::Image} << Geometry::Gone << "";
        row("topClearPage", "none", "empty") << QStringList{"Clear"} << QList<int>{ObjectType::Image} << Geometry::Still << "";
        // The page's turns take its objects along, one step each.
        row("topImageMenu>Rotate 90° right", "none", "picture") << QStringList{"Rotate canvas"} << nothing << Geometry::Turned << "";
        row("topImageMenu>Rotate 90° left", "none", "empty") << QStringList{"Rotate canvas"} << nothing << Geometry::Still << "";
        row("topImageMenu>Mirror", "none", "selection") << QStringList{"Rotate canvas"} << nothing << Geometry::Turned << "";
        row("topImageMenu>Flip", "none", "picture") << QStringList{"Rotate canvas"} << nothing << Geometry::Turned << "";
        // Inserting adds a picture or a layer over what is there.
        row("topInsertMenu>Blank layer", "none", "picture") << add << QList<int>{ObjectType::Image} << Geometry::Still << "";
        row("topInsertPicture", "none", "picture") << add << QList<int>{ObjectType::Image} << Geometry::Still << "";
        row("topInsertMenu>Sticker…", "none", "empty") << add << QList<int>{ObjectType::Image} << Geometry::Still << "";
        row("topInsertMenu>Frame…", "none", "picture") << add << QList<int>{ObjectType::Image} << Geometry::Still << "";
        row("topInsertMenu>Animated picture…", "none", "empty") << add << QList<int>{ObjectType::Image} << Geometry::Still << "";
        // Folded into the more menu of a narrow window, a command does what its button does
        // (the evaluation asks the service, which a run without a network cannot reach).
        row("⋮>topEvaluate", "none", "picture") << none << nothing << Geometry::Still << "Network error, please try again!";
        row("toolBrush,⋮>topClearPage", "none", "shape") << QStringList{"Clear"} << QList<int>{ObjectType::Image} << Geometry::Gone << "";
        row("toolBrush,⋮>topImageMenu>Mirror", "none", "picture") << QStringList{"Rotate canvas"} << nothing << Geometry::Turned << "";
        // The selection tool's commands act on the region in the picture; without a picture
        // selected, Delete says so and the others do nothing.
        row("tool_selection,selectionAction_delete", "none", "empty") << none << nothing << Geometry::Still << "Please select one image";
        row("tool_selection,selectionAction_delete", "none", "shape") << none << nothing << Geometry::Still << "Please select one image";
        row("tool_selection,selectionAction_delete", "none", "text") << none << nothing << Geometry::Still << "Please select one image";
        row("tool_selection,selectionAction_fill", "none", "shape") << none << nothing << Geometry::Still << "";
        row("tool_selection,selectionAction_crop", "none", "empty") << none << nothing << Geometry::Still << "";
        row("tool_selection,selectionAction_duplicate", "none", "empty") << none << nothing << Geometry::Still << "";
        row("tool_selection,selectionAction_delete", "none", "selection") << QStringList{"Delete"} << nothing << Geometry::Still << "";
        row("tool_selection,selectionAction_fill", "none", "selection") << QStringList{"Fill"} << nothing << Geometry::Still << "";
        row("tool_selection,selectionAction_crop", "none", "selection") << QStringList{"Crop"} << nothing << Geometry::Resized << "";
        row("tool_selection,selectionAction_duplicate", "none", "selection") << add << QList<int>{ObjectType::Image} << Geometry::Still << "";
        row("tool_selection,selectionOptions,selectionGrow", "none", "selection") << none << nothing << Geometry::Still << "";
        row("tool_selection,selectionOptions,selectionFeather", "none", "selection") << none << nothing << Geometry::Still << "";
        row("tool_selection,selectionAction_reverse", "none", "selection") << none << nothing << Geometry::Still << "";
        row("tool_selection,selectionAction_cancel", "none", "selection") << none << nothing << Geometry::Still << "";
    }

    void everyToolOnEveryTarget()
    {
        QFETCH(QString, tool);
        QFETCH(QString, gesture);
        QFETCH(QString, target);
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, kinds);
        QFETCH(Geometry, geometry);
        QFETCH(QString, box);
        emptyPage();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(E2E::click(QStringLiteral("topZoomFit")));
        const Target subject = makeTarget(target);
        if (target != QLatin1String("empty"))
            QVERIFY2(subject.object, "the target was not made");
        const QRectF before = placeOf(subject.object);
        const auto orientation = [](CVDRootObject *o) {
            return o ? QStringLiteral("%1 %2 %3").arg(o->isMirror()).arg(o->isFlip()).arg(o->getRotate()) : QString();
        };
        const QString turnedBefore = orientation(subject.object);
        const QVariantMap attributes = subject.object ? subject.object->getAllAttributes() : QVariantMap();
        const auto fillText = [](CVDRootObject *o) {
            const CPageBgProp &f = o->getFillProp();
            const QRgba64 c = f.color().rgba64();
            return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9").arg(f.fillType()).arg(f.isFillEnable()).arg(f.color().name(QColor::HexArgb))
                       .arg(f.alpha()).arg(f.gradientKind()).arg(f.isForPage()).arg(f.isForPageBackground()).arg(f.scaleToFit())
                       .arg(f.gradientStops().size())
                + QStringLiteral(" spec %1 rgba64 %2,%3,%4,%5 from %6,%7 to %8,%9").arg(f.color().spec()).arg(c.red()).arg(c.green())
                      .arg(c.blue()).arg(c.alpha()).arg(f.gradientStart().x()).arg(f.gradientStart().y())
                      .arg(f.gradientEnd().x()).arg(f.gradientEnd().y())
                + QStringLiteral(" transparent %1 visible %2 picture %3 stops %4").arg(f.useTransparentImage()).arg(f.visible())
                      .arg(f.picture().isNull()).arg(QString::fromUtf8(QJsonDocument::fromVariant(f.gradientStops()).toJson(QJsonDocument::Compact)));
        };
        const QString fillBefore = subject.object ? fillText(subject.object) : QString();
        const QList<CVDRootObject *> objects = page()->getObjects();
        const QStringList history = doneSteps();
        BoxCloser boxes;

        // The tool from its button, or the command by its road, as a person takes it; the
        // crop frame comes after it, by its key, as taking a tool ends a crop not cut.
        QVERIFY2(follow(tool), qPrintable(tool));
        if (tool.startsWith(QLatin1String("tool")) && !tool.contains(QLatin1Char(',')))
            QTRY_VERIFY(pairToolChecked(tool) || tool == QLatin1String("toolLoupe") || boxes.shown > 0);
        if (target == QLatin1String("crop")) {
            E2E::real::key(Qt::Key_C);
            QTRY_VERIFY(page()->isCutterShown());
        }
        const QRectF frame = frameRect();
        const QPoint centre = pagePoint(subject.centre);
        if (gesture == QLatin1String("click")) {
            E2E::real::click(centre);
        } else if (gesture == QLatin1String("drag")) {
            E2E::real::drag(centre, centre + QPoint(90, 60));
        } else if (gesture == QLatin1String("double")) {
            E2E::real::doubleClick(centre);
        } else if (gesture == QLatin1String("handle")) {
            const QPointF corner = !frame.isEmpty() ? frame.bottomRight() : before.bottomRight();
            const QPoint from = pagePoint(corner);
            E2E::real::drag(from, from - QPoint(70, 50));
        }
        // What the gesture does comes at once; a moment more shows that nothing else follows.
        QTest::qWait(250);
        E2E::shot(QStringLiteral("table-%1-%2-%3").arg(tool, gesture, target));
        QString changed;
        if (subject.object && page()->getObjects().contains(subject.object)) {
            const QVariantMap now = subject.object->getAllAttributes();
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                if (attributes.value(it.key()) != it.value())
                    changed += QStringLiteral(" %1: %2 -> %3").arg(it.key(), attributes.value(it.key()).toString(), it.value().toString());
        }
        if (subject.object && page()->getObjects().contains(subject.object))
            changed += QStringLiteral(" fill %1 -> %2").arg(fillBefore, fillText(subject.object));
        const QStringList expected = afterSteps(history, steps);
        QTRY_VERIFY2_WITH_TIMEOUT(doneSteps() == expected,
                                  qPrintable(doneSteps().join(", ") + QStringLiteral(" instead of ") + expected.join(", ")
                                             + changed),
                                  E2E::StepTimeoutMs);
        QCOMPARE(made(objects), kinds);
        for (CVDRootObject *object : objects)
            QVERIFY2(page()->getObjects().contains(object) || (object == subject.object && geometry == Geometry::Gone),
                     "an object went");
        const QRectF after = placeOf(subject.object);
        const Geometry happened = !subject.object ? Geometry::Still
            : !page()->getObjects().contains(subject.object) ? Geometry::Gone
            : orientation(subject.object) != turnedBefore ? Geometry::Turned
            : after.size() != before.size() ? Geometry::Resized
            : after != before ? Geometry::Moved : Geometry::Still;
        QCOMPARE(geometryName(happened), geometryName(geometry));
        if (!frame.isEmpty() && gesture == QLatin1String("handle")) {
            QTRY_VERIFY2(frameRect().size() != frame.size(), "the crop frame kept its size");
        }
        if (box.isEmpty())
            QVERIFY2(boxes.shown == 0, qPrintable(boxes.texts()));
        else
            QVERIFY2(boxes.texts().contains(box), qPrintable(boxes.texts()));
        if (page()->isCanvasCutting())
            E2E::window()->leaveCanvasCutting();
    }

    // On a picture: a rectangle selection, a pen stroke, Escape and Ctrl+Z, then the
    // selection tool again. It selects on the picture without a word, and the ants show
    // only a region that is there.
    void theSelectionToolAfterAnUndoneStroke()
    {
        emptyPage();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(E2E::click(QStringLiteral("topZoomFit")));
        CVDRootObject *picture = putPicture();
        QVERIFY(picture);
        const QPointF centre = placeOf(picture).center();
        BoxCloser boxes;
        const auto region = [this] {
            CVDRootObject *selection = page()->getSelectionObject();
            return selection && selection->hasSelectionRegion();
        };
        QVERIFY(E2E::real::click(QStringLiteral("tool_selection")));
        QTRY_VERIFY(pairToolChecked(QStringLiteral("tool_selection")));
        QTest::qWait(300); // the shape arrives a moment after the tool
        E2E::real::drag(pagePoint(centre - QPointF(120, 80)), pagePoint(centre + QPointF(120, 80)));
        QTRY_VERIFY(region());
        E2E::shot(QStringLiteral("ants-01-selected"));

        const QList<CVDRootObject *> before = page()->getObjects();
        QVERIFY(E2E::real::click(QStringLiteral("toolPen")));
        QTRY_VERIFY(pairToolChecked(QStringLiteral("toolPen")));
        E2E::real::drag(pagePoint(at(0.1, 0.1)), pagePoint(at(0.25, 0.2)));
        QTRY_COMPARE(made(before), QList<int>{ObjectType::BrushStroke});
        E2E::real::key(Qt::Key_Escape);
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(made(before), QList<int>());
        E2E::shot(QStringLiteral("ants-02-stroke-undone"));

        QVERIFY(E2E::real::click(QStringLiteral("tool_selection")));
        QTRY_VERIFY(pairToolChecked(QStringLiteral("tool_selection")));
        QTest::qWait(300);
        E2E::real::drag(pagePoint(centre - QPointF(60, 40)), pagePoint(centre + QPointF(150, 100)));
        QTRY_VERIFY(region());
        E2E::shot(QStringLiteral("ants-03-selected-again"));
        QVERIFY2(boxes.shown == 0, qPrintable(boxes.texts()));
    }

    // Properties shows the editor of the selected layer of the document in front: another
    // document opened, or its tab clicked, takes the last one's editor away, and the first
    // document's tab brings its own back.
    void propertiesFollowTheDocumentInFront()
    {
        emptyPage();
        if (QTest::currentTestFailed())
            return;
        CVDMainWindow *window = E2E::window();
        BoxCloser boxes;
        QVERIFY(putPicture());
        window->createEffectLayer({{"effecttype", 1000}});
        CVDRootObject *levels = nullptr;
        for (CVDRootObject *object : page()->getAllObjects())
            if (object->GetType() == ObjectType::EffectLayer)
                levels = object;
        QVERIFY(levels);
        window->updateObjectList(true, true);
        const int row = window->layerController()->getIndexByObjId(CLayerController::objectId(levels));
        QVERIFY(row >= 0);
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
        QVERIFY(E2E::waitForShown(QStringLiteral("objListItem_%1").arg(row)));
        QVERIFY(E2E::real::click(QStringLiteral("objListItem_%1").arg(row)));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        const auto editorKind = [] {
            QQuickItem *panel = E2E::shownIn(E2E::window()->quickWidget()->rootObject(), QStringLiteral("adjustLayerPanel"));
            return panel ? panel->property("layerType").toInt() : 0;
        };
        QTRY_COMPARE(editorKind(), 1000);
        E2E::shot(QStringLiteral("properties-01-levels"));

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("plain.png"));
        QImage plain(QSize(320, 200), QImage::Format_RGB32);
        plain.fill(QColor(200, 180, 40));
        QVERIFY(plain.save(path));
        IDocument *first = GetFramework()->getCurrentDocument();
        window->processArguments({path});
        QTRY_VERIFY(GetFramework()->getCurrentDocument() != first);
        QTRY_VERIFY(GetFramework()->getCurrentDocument()->getCurrentPage()
                    && !GetFramework()->getCurrentDocument()->getCurrentPage()->getObjects().isEmpty());
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        QTRY_COMPARE(editorKind(), 0);
        E2E::shot(QStringLiteral("properties-02-other-document"));

        QVERIFY(E2E::real::click(QStringLiteral("headerDocument0")));
        QTRY_COMPARE(GetFramework()->getCurrentDocument(), first);
        QTRY_COMPARE(editorKind(), 1000);
        QVERIFY(E2E::real::click(QStringLiteral("headerDocument1")));
        QTRY_VERIFY(GetFramework()->getCurrentDocument() != first);
        QTRY_COMPARE(editorKind(), 0);
        E2E::shot(QStringLiteral("properties-03-tab-back"));
        GetFramework()->getCurrentDocument()->setModified(false);
        window->closeDocument(1, false);
        QTRY_COMPARE(GetFramework()->getCurrentDocument(), first);
        QVERIFY2(boxes.shown == 0, qPrintable(boxes.texts()));
    }
};

INKVANE_E2E_CLASS(toolpairs_e2e, TestToolPairs)

#include "tst_toolpairs_e2e.moc"
