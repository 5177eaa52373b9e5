// The layer panel's native side over the real engine: rows in z order with their
// levels, names, row actions, drops into groups, arrange buttons, the clipboard and
// grouping.
#include "MainWindowFixture.h"
#include "MessageBoxes.h"

#include "CEffectLayerObject.h"
#include "CEffectLayerParams.h"
#include "CEngineCallLog.h"
#include "CPsdSaveHelper.h"
#include "CSvgShapeObject.h"
#include "CLSLayerStyleAllParams.h"
#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CUndoRedo.h"
#include "CPageAdjustCommand.h"
#include "CVDLocalizeManager.h"
#include "CVDTranslator.h"
#include "CVdCallback.h"
#include "EngineCodes.h"
#include "CVDMainWindow_p.h"
#include "CVDRootObject.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "effectlayer/CELPureColorParams.h"
#include "fx/FxBlend.h"
#include "psd/CPePsdParser.h"
#include "psd/PsdBlendKeys.h"

#include <QGraphicsView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Records the notices and questions instead of showing them.
class LayersWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;

    // Texts of boxes that offer nothing but OK. Boxes with other buttons go to questions, so a
    // test can tell a notice from a choice.
    QStringList alerts;
    QStringList questions;
    // What each box gets as its reply. In the group deletion question 1 declines and 0 goes ahead.
    // init() doesn't reset it, so a test that depends on the reply sets it itself.
    int answer = 1;

    // Reads answer at the moment a box is raised, not when the window is made, so a test can
    // change the reply between two calls.
    MessageBoxes::Answerer answerer{[this](const CVDMsgBoxQueue::Request &box) {
        (box.buttons == CVDMsgBox::ButtonsOk ? alerts : questions).append(box.text);
        return answer;
    }};
};

// The id by which the panel's rows and the row actions address an object; going through the
// controller keeps the tests on the same id as the panel.
QString idOf(CVDRootObject *obj)
{
    return CLayerController::objectId(obj);
}

// The page's top-left corner as a plain view of its scene shows it; null when the view
// never appeared.
QImage shownInView(IVdPage *page, const QSize &size)
{
    // Frame and scroll bars are off and the scene rectangle starts at (0, 0) with the view's own
    // size, so that a pixel of the grab is the same point of the page. The comparison with the
    // exported page rests on that.
    QGraphicsView view(page->getScene());
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    view.resize(size);
    view.show();
    // Stopping here keeps a blank grab from a window that never appeared out of the colour checks;
    // callers test for the null image.
    if (!QTest::qWaitForWindowExposed(&view))
        return QImage();
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Compares channel by channel and ignores alpha. With the default tolerance 100 and 102 count as
// equal and 100 and 103 do not, which leaves room for rounding between two ways of drawing.
bool closeTo(const QColor &a, const QColor &b, int tolerance = 2)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

QString rgbText(const QColor &c)
{
    return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

// `over` put onto `below` by one of QPainter's own modes.
QColor paintedOver(const QColor &below, const QColor &over, QPainter::CompositionMode mode)
{
    // One pixel is enough, as the result doesn't depend on position. Multiply with (220, 30, 30)
    // over (100, 150, 200), for example, gives 220 x 100 / 255 = 86 for red, and about 18 and 24
    // for green and blue.
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(below);
    QPainter painter(&pixel);
    painter.setCompositionMode(mode);
    painter.fillRect(0, 0, 1, 1, over);
    painter.end();
    return pixel.pixelColor(0, 0);
}

// One window serves the whole run and each test gets a canvas of its own: init() makes it and
// cleanup() closes it. Tests build objects straight on the page, refresh the panel with
// updateObjectList(), act through the window, then look at objects, rows and history. The undo
// stack is shared through a singleton, so steps are counted as a difference unless the test clears
// the stack first.
class TestLayers : public QObject
{
    Q_OBJECT

    CVdCallback m_objectKinds;
    std::unique_ptr<BasicWindowSession<LayersWindow>> m_session;
    LayersWindow *window() const { return m_session->window.get(); }
    IVdPage *page() const { return window()->GetCurrentPage(); }
    CLayerController *layers() const { return window()->layerController(); }
    CObjectListModel *rows() const { return layers()->getModel(); }

    // A white page of 1280 x 720. The size matters beyond this method: the paste test expects the
    // page centre at (640, 360).
    void newCanvas()
    {
        window()->setDocInfo({{"docWidth", 1280}, {"docHeight", 720}, {"docRatio", 300}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
    }

    // Adds one plain coloured image to the current page and returns it. The name is set before
    // addObject() because the page lists a new object on arrival, and that is when unnamed objects
    // get their number. An empty name skips this step and leaves the object unnamed.
    CVDRootObject *picture(QPointF pos = QPointF(10, 10), QSize size = QSize(40, 30), const QString &name = "p",
                           const QColor &colour = Qt::darkCyan)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        CVDRootObject *obj = window()->framework()->createObjectFromImage(3, image, 0, true, page());
        if (!name.isEmpty())
            obj->setOtherParams(QStringLiteral("object_name"), name);
        page()->addObject(obj, pos, false, false);
        return obj;
    }

    // Makes an empty group first and then moves the members into it. Without a parent the group
    // stands at the top level of the page. The panel isn't refreshed here, so a caller that needs
    // rows afterwards calls updateObjectList() itself.
    CVDRootObject *group(const QList<CVDRootObject *> &members, CVDRootObject *parent = nullptr,
                         const QString &name = "g")
    {
        CVDRootObject *g = page()->createGroup(parent, nullptr, name);
        page()->moveObjects(g, nullptr, members, false, QString(), false);
        return g;
    }

    // Reads the names from the model from the first row down. The first row is the topmost object,
    // the reverse of the page's own list, which starts at the bottom.
    QStringList rowNames() const
    {
        QStringList names;
        for (int i = 0; i < rows()->length(); ++i)
            names.append(rows()->get(i, "name").toString());
        return names;
    }

    // One number per row, from the top down. QVariant::toInt() gives 0 for a value that is no
    // number, so a list of zeros can also mean a wrong key.
    QList<int> rowInts(const char *key) const
    {
        QList<int> values;
        for (int i = 0; i < rows()->length(); ++i)
            values.append(rows()->get(i, QLatin1String(key)).toInt());
        return values;
    }

    // Sets the selection on the page and then refreshes the panel, so that the window and the rows
    // agree on it before the next operation.
    void selectOnly(const QList<CVDRootObject *> &objs)
    {
        page()->setSelection(objs);
        window()->updateObjectList(false, true);
    }

    // Looked up anew on each call, because a row number holds only until the list changes. Tests
    // ask again after a move instead of keeping the value.
    int rowOf(CVDRootObject *obj) const { return layers()->getIndexByObjId(idOf(obj)); }

    // The exported page's colour at a point.
    QColor pageColor(const QPoint &at) const { return page()->renderPageImage(true, false).pixelColor(at); }

    // Matches the start of a logged line. "IVdPage.moveObjects" thus fits a call with whatever
    // arguments, while "IVdPage.mergeObjects(1" also pins how the arguments begin. The log keeps
    // growing during a test, so clear it before the step whose calls matter.
    bool engineCalled(const QString &prefix) const
    {
        for (const QString &line : CEngineCallLog::lines()) {
            if (line.startsWith(prefix))
                return true;
        }
        return false;
    }

    // F (z 8) above a group H (z 6) holding D (z 2) and a group I (z 4) that holds E (z 3).
    QMap<QString, CVDRootObject *> nestedPage()
    {
        QMap<QString, CVDRootObject *> o;
        o["D"] = picture(QPointF(0, 0), QSize(40, 30), "D");
        o["E"] = picture(QPointF(20, 0), QSize(40, 30), "E");
        o["F"] = picture(QPointF(40, 0), QSize(40, 30), "F");
        o["I"] = group({o["E"]}, nullptr, "I");
        o["H"] = group({o["D"], o["I"]}, nullptr, "H");
        // Set by hand so that the tests don't depend on the values creation would give. Order
        // counts among siblings: F (8) lies above H (6), and inside H the group I (4) lies above D
        // (2).
        const QList<QPair<QString, double>> z = {{"F", 8}, {"H", 6}, {"D", 2}, {"I", 4}, {"E", 3}};
        for (const auto &entry : z)
            o[entry.first]->setZorder(entry.second, -1, false);
        window()->updateObjectList(false, true);
        return o;
    }

    // The changes the Properties panel makes to the selection; false for any other operation.
    bool changeSelection(const QString &operation)
    {
        // The width and height repeat the 40 x 30 of the pictures that callers select, so the
        // object moves without being resized and the History calls the step a Move.
        if (operation == "position")
            window()->setObjectPosition(100, 120, 40, 30);
        else if (operation == "rotate")
            window()->rotate(90);
        else if (operation == "mirror")
            window()->mirror();
        else if (operation == "flip")
            window()->flip();
        else if (operation == "opacity") {
            // A preview followed by a confirm, as from a slider. Together they have to leave a
            // single history step.
            window()->setOpacity(40, "preview");
            window()->setOpacity(40, "confirm");
        } else
            return false;
        return true;
    }

private slots:
    void initTestCase()
    {
        // Folders and QML types come before the window, which is built on top of both.
        prepareApplicationFolders();
        registerQmlTypes();
        m_session = std::make_unique<BasicWindowSession<LayersWindow>>(true);
        // The object kinds, as start-up installs them.
        GetFramework()->setCallback(&m_objectKinds);
        window()->resize(1280, 800);
    }

    void init()
    {
        newCanvas();
        QVERIFY(page());
        // Cleared after the canvas is made, so that messages and engine calls from making it don't
        // count towards the test.
        window()->alerts.clear();
        window()->questions.clear();
        CEngineCallLog::clear();
        CEngineCallLog::setEnabled(true);
    }

    void cleanup()
    {
        CEngineCallLog::setEnabled(false);
        // Each test makes a canvas of its own; the window keeps only so many open.
        if (IDocument *document = window()->framework()->getCurrentDocument())
            document->setModified(false);
        // Closes the last view in the list, the place of the canvas init() added. The modified
        // mark was taken off just before, so closing has nothing to ask about.
        if (!window()->d->m_viewList.isEmpty())
            window()->closeDocument(window()->d->m_viewList.size() - 1, false);
    }

    void cleanupTestCase()
    {
        // Taken back before the window goes and before m_objectKinds is destroyed along with this
        // object, so the framework keeps no pointer to it.
        GetFramework()->setCallback(nullptr);
        m_session.reset();
    }

    // A blend mode on every object kind is drawn: the canvas, the export and the PSD's
    // picture show the kind's colour mixed with what lies below, and the PSD keeps the mode.
    void blendModeDrawnOnEveryKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mode");
        // Three kinds by four modes make twelve rows, named like "shape, Multiply".
        for (const char *kind : {"shape", "colour fill", "picture"})
            for (const char *mode : {"Multiply", "Screen", "Difference", "Hue"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(kind, mode))) << kind << mode;
    }

    void blendModeDrawnOnEveryKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, mode);
        // The three channels of the lower colour differ, so a mix that goes wrong in one channel
        // shows.
        const QColor under(100, 150, 200), red(220, 30, 30), cyan(0, 255, 255);
        picture(QPointF(0, 0), QSize(200, 200), "under", under);
        // The kind's own colour over the grey, and a point of it to look at.
        CVDRootObject *top = nullptr;
        // The colour the upper object shows at the sample point when nothing is blended; red
        // unless the kind sets another.
        QColor own = red;
        // Chosen to hit each of the three kinds: it lies on the left edge x = 20 of the shape's
        // rectangle, inside the picture, which covers x 0 to 40 and y 80 to 120, and on the fill
        // layer. Moving an object means checking this point again.
        const QPoint at(20, 100);
        if (kind == QLatin1String("shape")) {
            auto *shape = new CSvgShapeObject(0, CSvgShapeObject::Rectangle, page());
            shape->setPagePoints({QPointF(20, 20), QPointF(180, 180)});
            // The rectangle is sampled on its outline, so the stroke is made 20 wide to keep the
            // point well away from its soft edges.
            shape->setAllAttributes({{"stroke_color", red.name()}, {"stroke_width", 20}}, false);
            QVERIFY(page()->addObject(shape, QPointF(20, 20), false, false));
            top = shape;
        } else if (kind == QLatin1String("colour fill")) {
            top = window()->framework()->createObject(ObjectType::EffectLayer, -1, true, nullptr);
            QVERIFY(top);
            CELPureColorParams params;
            params.color = cyan;
            // A fill layer takes its colour as JSON through the general parameters, the form in
            // which its settings are read back as well.
            top->setOtherParams(QStringLiteral("effectlayer_params"), params.toJson());
            QVERIFY(page()->addObject(top, QPointF(0, 0), false, false));
            own = cyan;
        } else {
            top = picture(QPointF(0, 80), QSize(40, 40), "over", red);
        }
        top->setOtherParams(QStringLiteral("object_name"), QStringLiteral("top"));
        // Measured before the mode is set. It proves that the point really shows the upper object;
        // without it the later colours could agree while looking at something else.
        const QColor plain = pageColor(at);
        QVERIFY2(closeTo(plain, own), qPrintable(rgbText(plain)));
        top->setOtherParams(QStringLiteral("org_blendmode"), mode);
        // With nothing selected, no selection marks can get into the grabbed view.
        page()->clearSelection();

        const QColor exported = pageColor(at);
        const Fx::LayerBlend blend = Fx::layerBlendByName(mode);
        // A mode that QPainter has itself is checked against a colour painted independently. One
        // that needs a kernel has no such reference and is held to the other checks: it must
        // differ from the plain colour, and view, export and PSD must agree.
        if (!blend.needsKernel()) {
            const QColor want = paintedOver(under, own, blend.mode);
            QVERIFY2(closeTo(exported, want), qPrintable(rgbText(exported) + " for " + rgbText(want)));
        }
        // Catches a mode that is stored but not drawn. The tolerance of 8 demands a clear
        // difference: Multiply turns the red channel from 220 to about 86.
        QVERIFY2(!closeTo(exported, own, 8), qPrintable(rgbText(exported)));
        const QImage view = shownInView(page(), QSize(200, 200));
        QVERIFY(!view.isNull());
        QVERIFY2(closeTo(view.pixelColor(at), exported), qPrintable(rgbText(view.pixelColor(at)) + " shown, "
                                                                     + rgbText(exported) + " exported"));
        // Beside the object the grey stays as it is.
        QVERIFY(closeTo(view.pixelColor(100, 100), pageColor(QPoint(100, 100))));

        // Declared before the parser, so the parser is destroyed first and has let go of the file
        // when the directory is removed.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("blend.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));
        CPePsdParser parser;
        // Each step runs only if the one before succeeded. Layers and merged picture are looked at
        // after waitForRead(), when reading has ended.
        QVERIFY(parser.openPsd(path) && parser.startReadData(true) && parser.waitForRead());
        // The layer is found by the name "top" given to it above, so other layers in the file
        // don't disturb the check.
        QString key;
        for (PSDLayerRecord *layer : parser.getLayerInfo()->layers)
            if (layer->name == QLatin1String("top"))
                key = layer->blendKey;
        QCOMPARE(key, PsdBlendKeys::layerKey(mode));
        QVERIFY(parser.mergedImage());
        // The merged picture is what a reader without layer support shows, so it has to carry the
        // blended colour too, not just the mode's key.
        const QColor written = parser.mergedImage()->pixelColor(at);
        QVERIFY2(closeTo(written, exported), qPrintable(rgbText(written) + " written"));
    }

    // A change made through a list that previews what the pointer rests on is one step,
    // and its undo gives back exactly the state before, whatever was previewed on the way.
    void hoverPreviewedChangeUndoesExactly_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("blend mode on a layer without one") << "blend";
        QTest::newRow("blend mode over an earlier one") << "blend again";
        QTest::newRow("layer style") << "style";
        QTest::newRow("colour of a fill layer") << "fill";
    }

    void hoverPreviewedChangeUndoesExactly()
    {
        QFETCH(QString, change);
        picture(QPointF(0, 0), QSize(200, 200), "under", QColor(100, 150, 200));
        CVDRootObject *obj = picture(QPointF(40, 40), QSize(80, 80), "top", QColor(220, 30, 30));
        // Plays the blend list: the action goes in twice, as doFlag within the parameters and as
        // the argument, and both have to agree.
        const auto blendBox = [this](const QString &mode, const QString &action) {
            window()->doPsdLayerStyle({{"doFlag", action}, {"org_blendmode", mode}}, action);
        };
        // Set before the history is cleared and the state is recorded, so that undo has to return
        // to Multiply and not to a layer without a mode.
        if (change == QLatin1String("blend again"))
            obj->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
        if (change == QLatin1String("fill")) {
            // obj now stands for the fill layer; the picture made above stays on the page beneath
            // it. The opacity of 50 is part of the state that undo has to give back.
            obj = window()->framework()->createObject(ObjectType::EffectLayer, -1, true, nullptr);
            CELPureColorParams cyan;
            cyan.color = QColor(0, 255, 255);
            obj->setOtherParams(QStringLiteral("effectlayer_params"), cyan.toJson());
            QVERIFY(page()->addObject(obj, QPointF(0, 0), false, false));
            obj->setOpacity(50);
        }
        page()->setSelection({obj});
        // Emptied after the preparation, so that the count below is exactly the number of steps
        // the change itself made.
        CUndoRedo::GetInstance()->clear();
        // The state is recorded twice, as parameters and as the drawn page, before the first
        // preview. A preview that leaks into either one shows up after the undo.
        const QVariantMap before = obj->getOtherParams();
        const QImage drawn = page()->renderPageImage(true, false);

        if (change.startsWith(QLatin1String("blend"))) {
            // The list opens on the layer's mode, the pointer passes two, a click takes Screen.
            blendBox(QStringLiteral("Difference"), QStringLiteral("preview_now"));
            blendBox(QStringLiteral("Screen"), QStringLiteral("preview_now"));
            blendBox(QStringLiteral("Screen"), QStringLiteral("confirm"));
            // The preview also ends after the click. This must neither bring the old mode back nor
            // add a second step.
            blendBox(QStringLiteral("Screen"), QStringLiteral("preview_end"));
            QCOMPARE(obj->blendName(), QStringLiteral("Screen"));
        } else if (change == QLatin1String("style")) {
            // The operation value has just the drop shadow's bit set, so this one effect is
            // addressed.
            const QVariantMap shadow{{"layer_effects_enable", true}, {"operation", 1 << CLSLayerStyleAllParams::OpDropShadow},
                                     {"dropshadow_enable", true}, {"dropshadow_opacity", 100}};
            // The two differ in distance alone: 6 is previewed and 12 is confirmed. Undo must lead
            // to no shadow, not to the one at distance 6.
            QVariantMap nearer = shadow, farther = shadow;
            nearer.insert("dropshadow_distance", 6);
            farther.insert("dropshadow_distance", 12);
            window()->doPsdLayerStyle(nearer, "preview_now");
            window()->doPsdLayerStyle(farther, "confirm");
            QVERIFY(obj->getOtherParams(QStringLiteral("dropshadow_enable")).toBool());
        } else {
            CELPureColorParams colour;
            colour.color = Qt::yellow;
            // Yellow is previewed and dropped, blue is previewed and confirmed. The colour before
            // the change was cyan, so an undo that went back just to the last preview would give
            // yellow or blue.
            window()->setEffectLayerParam(colour.toJson(), "preview");
            colour.color = Qt::blue;
            window()->setEffectLayerParam(colour.toJson(), "preview");
            window()->setEffectLayerParam(colour.toJson(), "confirm");
        }
        QCOMPARE(CUndoRedo::GetInstance()->count(), 1);
        // Shows that the change is visible at all; otherwise the equal pictures after the undo
        // would prove nothing.
        QVERIFY(page()->renderPageImage(true, false) != drawn);

        window()->undo();
        QVERIFY(page()->renderPageImage(true, false) == drawn);
        // What the list shows is read from the layer.
        QCOMPARE(window()->getLayerEffectsParameters().value("org_blendmode"), before.value("org_blendmode"));
        // Compares the whole map, so a key that a preview added and left behind fails even if it
        // draws nothing.
        QCOMPARE(obj->getOtherParams(), before);
        window()->redo();
        QVERIFY(page()->renderPageImage(true, false) != drawn);
    }

    void rowsFollowTheTreeAndTheZOrder()
    {
        nestedPage();
        // F (8) comes before H (6), and each group is followed by its own members: I (4) with E
        // inside it, then D (2). E's value of 3 is weighed only within I.
        QCOMPARE(rowNames(), QStringList({"F", "H", "I", "E", "D"}));
        QCOMPARE(rowInts("obj_level"), QList<int>({0, 0, 1, 2, 1}));
    }

    void rowMoveRenumbersInOneUndoStep()
    {
        auto o = nestedPage();
        // A fraction that renumbering would not produce, so the undo further down shows that the
        // old value itself comes back.
        o["F"]->setZorder(8.5, -1, false);
        window()->updateObjectList(false, true);
        CUndoRedo *undo = CUndoRedo::GetInstance();
        const int steps = undo->count();

        // A row dropped on its own place changes nothing and must leave no step.
        window()->moveObjectItem(2, 2, 1);
        QCOMPARE(undo->count(), steps);

        // F moves from row 0 to row 1, below H. The move then numbers the five rows in steps of 2
        // from 12 at the bottom to 20 at the top, without regard to their levels.
        window()->moveObjectItem(0, 1, 1);
        QCOMPARE(undo->count(), steps + 1);
        // Top to bottom as the rows stood after the move: H, F, I, E, D.
        QCOMPARE(o["H"]->getZorder(), 20.0);
        QCOMPARE(o["F"]->getZorder(), 18.0);
        QCOMPARE(o["I"]->getZorder(), 16.0);
        QCOMPARE(o["E"]->getZorder(), 14.0);
        QCOMPARE(o["D"]->getZorder(), 12.0);
        QCOMPARE(rowNames().first(), QStringLiteral("H"));

        // No refresh is called between the undo and the check, so the undo itself has to bring the
        // rows up to date.
        undo->undo();
        QCOMPARE(rowNames(), QStringList({"F", "H", "I", "E", "D"}));
        QCOMPARE(o["F"]->getZorder(), 8.5);
        QCOMPARE(o["H"]->getZorder(), 6.0);
        QCOMPARE(o["E"]->getZorder(), 3.0);
    }

    void newObjectBelowAllGetsTheLastRow()
    {
        nestedPage();
        CVDRootObject *low = picture(QPointF(0, 0), QSize(10, 10), "low");
        // The page lists a new object as it arrives; list it again once it sits below everything.
        layers()->removeLayerItem(idOf(low));
        // The lowest value on the page so far is D's 2, so 1 puts the object beneath everything.
        low->setZorder(1, -1, false);
        window()->addObjectToLayerList(layers(), low, 0, QString(), true);
        QCOMPARE(rowOf(low), rows()->length() - 1);
    }

    void defaultNames_data()
    {
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedIndex");
        // Counting goes on from the highest number in use, 7, to 8; the gaps below it, such as 3,
        // are not filled.
        QTest::newRow("next free number") << QList<int>{2, 7} << "Layer8" << 8;
        QTest::newRow("first layer") << QList<int>{} << "Layer1" << 1;
    }

    void defaultNames()
    {
        QFETCH(QList<int>, indexes);
        QFETCH(QString, expected);
        QFETCH(int, expectedIndex);
        // These pictures keep their name "p" and carry just the number, so it is nameIndex that
        // counts here, not the visible name.
        for (int index : indexes)
            picture()->setOtherParams(QStringLiteral("nameIndex"), index);
        // The bare name "Layer" counts as not yet named and gets a number, unless the user chose
        // it, as the next test shows.
        CVDRootObject *layer = picture(QPointF(0, 0), QSize(10, 10), "Layer");
        window()->addObjectToLayerList(layers(), layer, 0, QString(), true);
        QCOMPARE(layer->getOtherParams("object_name").toString(), expected);
        QCOMPARE(layer->getOtherParams("nameIndex").toInt(), expectedIndex);
        QCOMPARE(rows()->get(rowOf(layer), "name").toString(), expected);
    }

    // An object without a name (a pen stroke, a picture) is a numbered layer; a text layer
    // shows its text, also after the list is built again, unless the user named it.
    void unnamedAndUserNamedObjects()
    {
        CVDRootObject *a = picture(QPointF(0, 0), QSize(10, 10), QString());
        CVDRootObject *b = picture(QPointF(0, 0), QSize(10, 10), QString());
        CVDRootObject *mine = picture(QPointF(0, 0), QSize(10, 10), "Layer");
        // Listing it on arrival numbered it; the user then names it "Layer".
        mine->setOtherParams(QStringLiteral("object_name"), QStringLiteral("Layer"));
        mine->setOtherParams(QStringLiteral("isUserModifyName"), true);
        // The pointer owns the text object until release() hands it to the page. The plain pointer
        // is taken first, as made is empty from then on.
        std::unique_ptr<CVDRootObject> made(window()->framework()->createObject(ObjectType::Text, -1, true, nullptr));
        CVDRootObject *text = made.get();
        QVERIFY(page()->addObject(made.release(), QPointF(20, 20), false, false));
        text->setAllAttributes({{QStringLiteral("text"), QStringLiteral("Hello")}}, false);
        window()->updateObjectList(false, false);
        QCOMPARE(a->getOtherParams("object_name").toString(), QStringLiteral("Layer1"));
        QCOMPARE(b->getOtherParams("object_name").toString(), QStringLiteral("Layer2"));
        QCOMPARE(mine->getOtherParams("object_name").toString(), QStringLiteral("Layer"));
        QCOMPARE(rows()->get(rowOf(text), "name").toString(), QStringLiteral("Hello"));
        // Renaming through the panel also marks the name as the user's. The list is then built
        // again to show that the text "Hello" doesn't replace it.
        window()->adjustObjectByObjId(idOf(text), "name", "Greeting");
        window()->updateObjectList(false, false);
        QCOMPARE(rows()->get(rowOf(text), "name").toString(), QStringLiteral("Greeting"));
    }

    void rowActions()
    {
        CVDRootObject *a = picture(QPointF(0, 0), QSize(10, 10), "a");
        CVDRootObject *b = picture(QPointF(0, 0), QSize(10, 10), "b");
        CVDRootObject *c = picture(QPointF(0, 0), QSize(10, 10), "c");
        window()->updateObjectList(false, false);
        // The newest object lies on top and so comes first.
        QCOMPARE(rowNames(), QStringList({"c", "b", "a"}));

        // The lock toggles whatever value comes with it.
        window()->adjustObjectByObjId(idOf(b), "locked", "false");
        QVERIFY(b->isLocked());
        QVERIFY(layers()->getLayerLocked(rowOf(b)));
        window()->adjustObjectByObjId(idOf(b), "locked", "false");
        QVERIFY(!b->isLocked());

        // Selecting makes c the main row; the following action adds it to the selected rows. The
        // two are separate states and are checked separately.
        window()->adjustObjectByObjId(idOf(c), "select", "");
        QCOMPARE(layers()->getLayerMain(), idOf(c));
        window()->adjustObjectByObjId(idOf(c), "moreselect", "");
        QVERIFY(layers()->getLayerSelected(rowOf(c)));
        QCOMPARE(layers()->getSelectedList(), QStringList({idOf(c)}));

        // Without a valid anchor the range starts at the first row.
        window()->d->m_mainObjId.clear();
        window()->adjustObjectByObjId(idOf(b), "multiselect", "");
        // The range runs from row 0 to b in row 1 and is listed from the top down, so a in row 2
        // stays out of it.
        QCOMPARE(layers()->getSelectedList(), QStringList({idOf(c), idOf(b)}));
        QVERIFY(!layers()->getLayerSelected(rowOf(a)));

        window()->adjustObjectByObjId(idOf(a), "name", "renamed");
        QCOMPARE(rows()->get(rowOf(a), "name").toString(), QStringLiteral("renamed"));
        // This mark is what keeps the automatic naming from replacing the name when the list is
        // built again.
        QVERIFY(a->getOtherParams("isUserModifyName").toBool());

        // Unknown ids and actions do nothing.
        window()->adjustObjectByObjId("12345", "locked", "");
        window()->adjustObjectByObjId(idOf(a), "explode", "");
        QVERIFY(!a->isLocked());
    }

    void hidingAGroupMarksEveryDescendant()
    {
        auto o = nestedPage();
        // The hidden group itself carries obj_show, its descendants carry parentshow. E sits two
        // levels down, inside I, so the mark has to pass through nested groups. F is outside H and
        // keeps its state.
        window()->adjustObjectByObjId(idOf(o["H"]), "show", "false");
        for (const char *name : {"I", "E", "D"})
            QVERIFY2(!rows()->get(rowOf(o[name]), "parentshow").toBool(), name);
        QVERIFY(rows()->get(rowOf(o["F"]), "parentshow").toBool());
        QVERIFY(!rows()->get(rowOf(o["H"]), "obj_show").toBool());
    }

    // Every change of the layer list, Properties and the top bars that a file keeps marks
    // the document changed, so closing asks; those that are history steps are one each.
    void savedChangesMarkTheDocument_data()
    {
        QTest::addColumn<QString>("operation");
        // How far the undo stack must grow. Zero belongs to changes that are stored in the
        // document but are no history step, such as hiding, locking and renaming.
        QTest::addColumn<int>("steps");
        QTest::newRow("hide") << "hide" << 0;
        QTest::newRow("show again") << "show" << 0;
        QTest::newRow("lock") << "lock" << 0;
        QTest::newRow("unlock") << "unlock" << 0;
        QTest::newRow("rename") << "rename" << 0;
        QTest::newRow("delete") << "delete" << 1;
        QTest::newRow("row dragged") << "drag row" << 1;
        QTest::newRow("bring to front") << "front" << 1;
        QTest::newRow("dropped into a group") << "into group" << 1;
        QTest::newRow("group") << "group" << 1;
        QTest::newRow("ungroup") << "ungroup" << 1;
        QTest::newRow("merge") << "merge" << 1;
        QTest::newRow("clipping mask") << "clip" << 1;
        QTest::newRow("clipping mask released") << "unclip" << 1;
        QTest::newRow("blend mode") << "blend" << 1;
        QTest::newRow("opacity") << "opacity" << 1;
        QTest::newRow("layer style") << "style" << 1;
        QTest::newRow("mask set-up") << "mask" << 1;
        QTest::newRow("mask removed") << "unmask" << 1;
        QTest::newRow("alignment") << "align" << 1;
        QTest::newRow("position") << "position" << 1;
        QTest::newRow("rotate") << "rotate" << 1;
        QTest::newRow("mirror") << "mirror" << 1;
        QTest::newRow("flip") << "flip" << 1;
    }

    void savedChangesMarkTheDocument()
    {
        QFETCH(QString, operation);
        QFETCH(int, steps);
        CVDRootObject *a = picture(QPointF(10, 10), QSize(40, 30), "a");
        CVDRootObject *b = picture(QPointF(20, 20), QSize(40, 30), "b");
        // The preparation of the mask works on the selection, so b is selected before it starts.
        selectOnly({b});
        // What the operation acts on, made before the document counts as saved.
        CVDRootObject *g = nullptr;
        if (operation == "show")
            window()->adjustObjectByObjId(idOf(b), "show", "false");
        else if (operation == "unlock")
            window()->adjustObjectByObjId(idOf(b), "locked", "");
        else if (operation == "into group" || operation == "ungroup")
            g = group({a});
        else if (operation == "unclip")
            page()->setClipMask(b, false);
        else if (operation == "unmask") {
            // The mask has the 40 x 30 size of the picture, is white throughout, and is placed at
            // (20, 15), half of that size.
            window()->d->m_maskSetupImage = QImage(40, 30, QImage::Format_Grayscale8);
            window()->d->m_maskSetupImage.fill(Qt::white);
            window()->doApplyMaskToObject(20, 15, 0, 0, 0, false, 0, false, "confirm");
        }
        // Groups and states made above have to be in the rows before the selection is set and
        // rowOf() is asked.
        window()->updateObjectList(false, true);
        if (operation == "ungroup")
            selectOnly({g});
        else if (operation == "group" || operation == "merge")
            selectOnly({a, b});
        else
            selectOnly({b});

        IDocument *document = window()->framework()->getCurrentDocument();
        QVERIFY(document);
        // Comes after preparation and selection, which may have marked the document themselves.
        // From here on the mark can come only from the operation under test.
        document->setModified(false);
        CUndoRedo *undo = CUndoRedo::GetInstance();
        // The preparation may have left steps of its own, so the check takes the difference from
        // this count.
        const int before = undo->count();

        if (operation == "hide")
            window()->adjustObjectByObjId(idOf(b), "show", "false");
        else if (operation == "show")
            window()->adjustObjectByObjId(idOf(b), "show", "true");
        else if (operation == "lock" || operation == "unlock")
            window()->adjustObjectByObjId(idOf(b), "locked", "");
        else if (operation == "rename")
            window()->adjustObjectByObjId(idOf(b), "name", "sky");
        else if (operation == "delete")
            window()->adjustObjectByObjId(idOf(b), "delete", "");
        else if (operation == "drag row")
            window()->moveObjectItem(rowOf(b), rowOf(a), 1);
        else if (operation == "front") {
            // b is already on top, so a, the lower one, is brought forward. The mark is taken off
            // again because the selection has changed since the document counted as saved.
            selectOnly({a});
            document->setModified(false);
            window()->doMenuFormatLayertop();
        } else if (operation == "into group")
            window()->doMoveObj2Group(rowOf(b), rowOf(g), rowOf(g), true);
        else if (operation == "group")
            window()->doCreateGroupObject(2, false);
        else if (operation == "ungroup")
            window()->doUngroupObject();
        else if (operation == "merge")
            QVERIFY(window()->mergerSelectedObjects());
        else if (operation == "clip")
            QVERIFY(window()->setObjToClipMask());
        else if (operation == "unclip")
            QVERIFY(window()->unsetObjToClipMask());
        else if (operation == "blend")
            window()->doPsdLayerStyle({{"doFlag", "confirm"}, {"org_blendmode", "Multiply"}}, "confirm");
        else if (operation == "style")
            window()->doPsdLayerStyle({{"dropshadow_enable", true}, {"dropshadow_distance", 4}}, "confirm");
        else if (operation == "mask") {
            window()->d->m_maskSetupImage = QImage(40, 30, QImage::Format_Grayscale8);
            window()->d->m_maskSetupImage.fill(Qt::white);
            window()->doApplyMaskToObject(20, 15, 0, 0, 0, false, 0, false, "confirm");
        } else if (operation == "unmask")
            window()->applyMaskToObject(QStringLiteral("original-image.jpg"));
        else if (operation == "align")
            window()->alignObject(8);
        else if (!changeSelection(operation))
            QFAIL("no such operation");

        QVERIFY(document->isModified());
        QCOMPARE(undo->count() - before, steps);
    }

    // Each kind of step has its own name in the History, in words.
    void historyNamesEachStepKind_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("name");
        QTest::newRow("move") << "position" << "Move";
        QTest::newRow("rotate") << "rotate" << "Rotate";
        QTest::newRow("mirror") << "mirror" << "Mirror";
        QTest::newRow("flip") << "flip" << "Flip";
        QTest::newRow("opacity") << "opacity" << "Change opacity";
        QTest::newRow("lock") << "lock" << "Lock";
        QTest::newRow("send to back") << "back" << "Send to back";
        QTest::newRow("image size") << "image size" << "Image size";
        QTest::newRow("canvas size") << "canvas size" << "Canvas size";
        QTest::newRow("crop") << "crop" << "Crop";
        // Adding an adjustment layer has one name; its settings changed read as a change.
        QTest::newRow("add adjustment layer") << "adjustment layer" << "Add adjustment layer";
        QTest::newRow("adjustment settings") << "adjustment settings" << "Change Adjustment layer";
        QTest::newRow("move page") << "move page" << "Move page";
    }

    void historyNamesEachStepKind()
    {
        QFETCH(QString, operation);
        QFETCH(QString, name);
        // The shipped English texts, for this test alone.
        CVDTranslator::GetInstance()->InitialTranslator(qApp, TestHelpers::runtimeDir() + "/language", 0);
        // Takes the translation off again however the test ends, also when a failed check returns
        // early. Other tests compare untranslated texts such as "layer level maximum limit." and
        // would fail with it left on.
        const auto untranslated = qScopeGuard([] { CVDTranslator::GetInstance()->InitialTranslator(qApp, QString(), 0); });
        picture(QPointF(10, 10), QSize(40, 30), "a");
        CVDRootObject *b = picture(QPointF(20, 20), QSize(40, 30), "b");
        selectOnly({b});
        // These names are answered from a command made on the spot, so the canvas is not resized
        // or cropped for them.
        const QMap<QString, int> pageModes{{"image size", CPageAdjustCommand::ImageSize},
                                           {"canvas size", CPageAdjustCommand::CanvasSize},
                                           {"crop", CPageAdjustCommand::CutCanvas}};
        QString shown;
        if (pageModes.contains(operation)) {
            // The page steps are named as they are made; their work is the canvas's own.
            const CPageAdjustCommand step(window(), pageModes.value(operation), QByteArray());
            shown = CVDLocalizeManager::GetInstance()->getUndoActionName(&step);
        } else {
            // The empty branch is meant: changeSelection() has already done the work when it
            // returns true, and the chain ends there.
            if (changeSelection(operation)) {
            } else if (operation == "lock")
                b->setLocked(true, true, false);
            else if (operation == "back")
                window()->doMenuFormatLayerbottom();
            else if (operation == "adjustment layer" || operation == "adjustment settings") {
                window()->createEffectLayer({{QStringLiteral("effecttype"), 1001}});
                // Counted after the layer has been added, so that the unchanged confirm is
                // measured alone.
                const int steps = CUndoRedo::GetInstance()->count();
                CVDRootObject *layer = window()->getSelectedObject();
                QVERIFY(layer);
                // Settings confirmed unchanged are no step.
                window()->setEffectLayerParam(layer->getOtherParams(QStringLiteral("effectlayer_params")).toString(),
                                              QStringLiteral("confirm"));
                QCOMPARE(CUndoRedo::GetInstance()->count(), steps);
                // With plain "adjustment layer" the step that added it stays the newest entry and
                // is the one read below; with settings a further step follows.
                if (operation == "adjustment settings")
                    window()->setEffectLayerParam(QStringLiteral(R"({"effecttype":1001,"bright":40,"contrast":5})"),
                                                  QStringLiteral("confirm"));
            } else if (operation == "move page") {
                // A page can change places only if there is a second one. The move comes last, so
                // it is the newest entry in the History.
                window()->insertPage(-1);
                window()->movePages({1}, 0);
            }
            CObjectListModel *history = window()->d->m_historyListModel;
            // The newest step is the last entry, so an empty list has to be ruled out before
            // reading it.
            QVERIFY(history && history->length() > 0);
            shown = history->get(history->length() - 1, QStringLiteral("action_name")).toString();
        }
        QCOMPARE(shown, name);
    }

    void dropsRespectTheNestingLimit()
    {
        // Five nested groups; the innermost row is at level 4.
        CVDRootObject *leaf = picture(QPointF(0, 0), QSize(10, 10), "leaf");
        CVDRootObject *g4 = group({leaf}, nullptr, "g4");
        CVDRootObject *g3 = group({g4}, nullptr, "g3");
        CVDRootObject *g2 = group({g3}, nullptr, "g2");
        CVDRootObject *g1 = group({g2}, nullptr, "g1");
        group({g1}, nullptr, "g0");
        CVDRootObject *inner = picture(QPointF(0, 0), QSize(10, 10), "inner");
        CVDRootObject *y = group({inner}, nullptr, "y");
        // x holds y, which holds inner, so dropping x brings two further levels along. Inside g4
        // at level 4, x would be at level 5, y at 6 and inner at 7.
        CVDRootObject *x = group({y}, nullptr, "x");
        CVDRootObject *plain = picture(QPointF(0, 0), QSize(10, 10), "plain");
        window()->updateObjectList(false, false);
        QCOMPARE(rows()->get(rowOf(g4), "obj_level").toInt(), 4);

        selectOnly({x});
        // Building the groups has already logged moveObjects calls. They have to go, or the check
        // that the refused drop makes none would fail.
        CEngineCallLog::clear();
        window()->doMoveObj2Group(rowOf(x), rowOf(g4), rowOf(g4), true);
        QCOMPARE(window()->alerts, QStringList({"layer level maximum limit."}));
        QVERIFY(!engineCalled("IVdPage.moveObjects"));

        selectOnly({plain});
        // The same target takes a single picture, which lands at level 5. The limit thus weighs
        // what the dragged object contains, not just the place it is dropped on.
        window()->doMoveObj2Group(rowOf(plain), rowOf(g4), rowOf(g4), true);
        QVERIFY(engineCalled("IVdPage.moveObjects"));
        QCOMPARE(plain->parentObject(), g4);
    }

    void dropsAboveAndBelowAllRows()
    {
        CVDRootObject *a = picture(QPointF(0, 0), QSize(10, 10), "a");
        picture(QPointF(0, 0), QSize(10, 10), "b");
        picture(QPointF(0, 0), QSize(10, 10), "c");
        selectOnly({a});
        // Row 0 without a group means above everything. The page lists its objects from the bottom
        // up, so the top object is last there while it is first among the rows.
        window()->doMoveObj2Group(rowOf(a), 0, -1, false);
        QCOMPARE(page()->getObjects().last(), a);
        QCOMPARE(rowOf(a), 0);
        // The row number equal to the length, one past the last row, means below everything.
        window()->doMoveObj2Group(rowOf(a), rows()->length(), -1, false);
        QCOMPARE(page()->getObjects().first(), a);
        QCOMPARE(rowOf(a), rows()->length() - 1);
    }

    void arrangeButtons_data()
    {
        QTest::addColumn<int>("objects");
        QTest::addColumn<int>("selected");
        // The first two values belong to moving up and the last two to moving down: the bottom
        // object of three can only go up, the top one only down, and a single object neither.
        QTest::addColumn<QVariantList>("expected");
        QTest::newRow("only object") << 1 << 0 << QVariantList{false, false, false, false};
        QTest::newRow("bottom of three") << 3 << 0 << QVariantList{true, true, false, false};
        QTest::newRow("top of three") << 3 << 2 << QVariantList{false, false, true, true};
    }

    void arrangeButtons()
    {
        QFETCH(int, objects);
        QFETCH(int, selected);
        QFETCH(QVariantList, expected);
        QList<CVDRootObject *> made;
        for (int i = 0; i < objects; ++i)
            made.append(picture(QPointF(0, 0), QSize(10, 10), QString::number(i)));
        selectOnly({made.at(selected)});
        // Attached after the selection is made, so that signals caused by selecting don't count
        // and exactly one is left to expect.
        QSignalSpy spy(window(), &CVDMainWindow::notifyUpdateAdjustOrder);
        window()->updateGroupRightAdjust();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first(), expected);
    }

    void mergeNeedsMoreThanOneImage()
    {
        CVDRootObject *image = picture(QPointF(0, 0), QSize(10, 10), "image");
        CVDRootObject *text = window()->framework()->createObject(7, 0, true, page());
        QVERIFY(text);
        page()->addObject(text, QPointF(50, 50), false, false);
        selectOnly({image});
        // Cleared so that the check below speaks for this attempt alone.
        CEngineCallLog::clear();
        // A single image has nothing to merge with: the call returns false and doesn't reach the
        // engine. A single text object is accepted below, and the engine is handed a count of 1.
        QVERIFY(!window()->mergerSelectedObjects());
        QVERIFY(!engineCalled("IVdPage.mergeObjects"));
        selectOnly({text});
        QVERIFY(window()->mergerSelectedObjects());
        QVERIFY(engineCalled("IVdPage.mergeObjects(1"));
    }

    void duplicateGoesBesideTheSource()
    {
        // The fractional position shows that the target reaches the engine in whole numbers. The
        // expected (23, 32) lies a little to the right of and below the source's centre at (20.4,
        // 27.6).
        CVDRootObject *source = picture(QPointF(5.4, 7.6), QSize(30, 40), "source");
        source->setLocked(true, false, false);
        selectOnly({source});
        const int before = page()->getAllObjects().size();
        window()->copyAndPaste();
        QVERIFY(engineCalled("IFramework.copyAndPaste(1, QPoint(23,32))"));
        QCOMPARE(page()->getAllObjects().size(), before + 1);
        // Goes through source and copy alike. isLocked() and the stored "isLocked" parameter are
        // two separate things: the lock carries over to the copy while the parameter stays false
        // on both.
        for (CVDRootObject *obj : page()->getAllObjects()) {
            QVERIFY(obj->isLocked());
            QVERIFY(!obj->getOtherParams("isLocked").toBool());
        }
    }

    void copyThenPasteAtThePageCentre()
    {
        // The source sits in the corner, so a paste placed relative to it couldn't be mistaken for
        // one at the page centre, half of 1280 x 720.
        CVDRootObject *source = picture(QPointF(0, 0), QSize(100, 50), "source");
        selectOnly({source});
        window()->copy();
        QVERIFY(engineCalled("IFramework.copy(1)"));
        const int before = page()->getAllObjects().size();
        window()->paste();
        QVERIFY(engineCalled("IFramework.pasteObjects(QPoint(640,360))"));
        QCOMPARE(page()->getAllObjects().size(), before + 1);
    }

    void groupDeletion()
    {
        CVDRootObject *a = picture(QPointF(0, 0), QSize(10, 10), "a");
        CVDRootObject *g = group({a});
        window()->updateObjectList(false, false);
        // The action toggles the lock: this call locks the group and the same call further down
        // unlocks it.
        window()->adjustObjectByObjId(idOf(g), "locked", "");
        selectOnly({g});
        // The locked group survives the delete.
        window()->deleteObj();
        QVERIFY(page()->getAllObjects().contains(g));

        window()->adjustObjectByObjId(idOf(g), "locked", "");
        selectOnly({g});
        // The first round declines, so the question is asked and the group stays; the second round
        // agrees. The recorded text is checked between the two, while it is still the only one.
        window()->answer = 1;
        window()->doDeleteObj();
        QCOMPARE(window()->questions, QStringList({"Delete the group layer and everything in it?"}));
        QVERIFY(page()->getAllObjects().contains(g));
        window()->answer = 0;
        window()->doDeleteObj();
        QVERIFY(!page()->getAllObjects().contains(g));
    }

    void deletingEveryLayerIsOneUndoGroup()
    {
        CVDRootObject *a = picture(QPointF(0, 0), QSize(10, 10), "a");
        CVDRootObject *b = picture(QPointF(0, 0), QSize(10, 10), "b");
        selectOnly({a, b});
        // Without the object of the last selection report there is nothing to delete.
        window()->d->m_currentObject = nullptr;
        window()->deleteLayer();
        QCOMPARE(page()->getAllObjects().size(), 2);
        window()->d->m_currentObject = a;
        CUndoRedo *undo = CUndoRedo::GetInstance();
        const int steps = undo->count();
        // Both selected layers go, not just the current object a.
        window()->deleteLayer();
        // The page keeps its default layer, in the same undo step.
        QCOMPARE(page()->getAllObjects().size(), 1);
        QVERIFY(page()->getAllObjects().first()->isEmpty());
        QCOMPARE(undo->count(), steps + 1);
        // The deleted object is forgotten.
        QVERIFY(window()->d->m_currentObject != a);
        // One undo brings the two layers back and removes the default layer again, which is why
        // the count returns to 2 and not 3.
        undo->undo();
        QCOMPARE(page()->getAllObjects().size(), 2);
    }

    // The group button puts the selected rows into one new group, one row as well as
    // several; with none selected it makes an empty group.
    void groupButton_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("nothing selected") << QStringList();
        QTest::newRow("one row") << QStringList{"a"};
        QTest::newRow("two rows") << QStringList{"a", "b"};
    }

    void groupButton()
    {
        QFETCH(QStringList, selected);
        QHash<QString, CVDRootObject *> made;
        made.insert("a", picture(QPointF(20, 30), QSize(10, 10), "a"));
        made.insert("b", picture(QPointF(40, 30), QSize(10, 10), "b"));
        QList<CVDRootObject *> members;
        // Collected with a before b, the order in which they were added and so from the bottom up.
        // The check of the group's children relies on that order.
        for (const QString &name : qAsConst(selected))
            members.append(made.value(name));
        selectOnly(members);
        // Kept with its order, both to find the new group and to compare with the page after the
        // undo.
        const QList<CVDRootObject *> before = page()->getAllObjects();
        CUndoRedo *undo = CUndoRedo::GetInstance();
        const int steps = undo->count();
        window()->doCreateGroupObject(members.size(), false);
        QCOMPARE(undo->count(), steps + 1);
        // The new group is recognised as the one object that wasn't on the page before.
        CVDRootObject *groupMade = nullptr;
        for (CVDRootObject *obj : page()->getAllObjects())
            if (!before.contains(obj))
                groupMade = obj;
        QVERIFY(groupMade && groupMade->isGroup());
        // The group stacks its members as the page did.
        QCOMPARE(groupMade->getChildObjects(0), members);
        for (CVDRootObject *member : qAsConst(members))
            QCOMPARE(member->parentObject(), groupMade);
        QVERIFY(layers()->getLayerSelected(rowOf(groupMade)));
        // A new group with no member or one is shown open, and one with several is folded, so the
        // rows of its members must not be visible.
        QCOMPARE(layers()->getLayerExpand(rowOf(groupMade)), members.size() < 2);
        if (members.size() > 1)
            QVERIFY(!rows()->get(rowOf(members.first()), "obj_visible").toBool());
        undo->undo();
        // Compares pointers and their order: the undo has to take the same objects out of the
        // group and put them back in their old places, not make new ones.
        QCOMPARE(page()->getAllObjects(), before);
    }

    void shortcutGroupingRespectsTheNestingLimit()
    {
        CVDRootObject *leaf = picture(QPointF(0, 0), QSize(10, 10), "leaf");
        // Three groups within one another, deep being the outermost at level 0 and the leaf at
        // level 3. Grouping deep once more moves each of them one level down, which is still
        // allowed.
        CVDRootObject *deep = group({group({group({leaf})})});
        window()->updateObjectList(false, false);
        selectOnly({deep});
        const int before = page()->getAllObjects().size();
        window()->doCreateGroupObject(1, true);
        QCOMPARE(page()->getAllObjects().size(), before + 1);
        QVERIFY(window()->alerts.isEmpty());
        // The depth-3 group sits at level 1 now; at level 3 it passes the limit.
        CVDRootObject *outer = deep->parentObject();
        QVERIFY(outer);
        // Two more groups around outer put it at level 2 and deep at level 3. A further group
        // around deep would push the leaf from level 6 to 7, and this is refused with a notice.
        group({group({outer})});
        window()->updateObjectList(false, false);
        selectOnly({deep});
        window()->doCreateGroupObject(1, true);
        QCOMPARE(window()->alerts, QStringList({"layer level maximum limit."}));
    }
};

} // namespace

QTEST_MAIN(TestLayers)
#include "tst_layerlist.moc"
