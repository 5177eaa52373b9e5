// The window's side of the painter: activation as brush or eraser, the painter layer,
// leaving the painter, parameters from QML, the adjust pens, the advanced settings of the
// editing page's controller and the size preview.
#include "MessageBoxes.h"
#include "EngineCodes.h"
#include "CVDMainWindow_p.h"
#include "MainWindowFixture.h"

#include "CLayerController.h"
#include "CObjectData.h"
#include "CPadController.h"
#include "CPenSizer.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVdCallback.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdControllerApi.h"
#include "IVdPage.h"
#include "MainWindowPanelHost.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Records what the window asks of the painter engine.
class RecordingPainter : public IVdControllerApi {
public:
    // Holds one map per setParams call in the order received, unmerged, so a case can check how
    // many messages went out and in which order.
    QList<QVariantMap> sent;
    // The merged state: a later value replaces an earlier one under the same key. This is what
    // getParams hands back, so a case can seed it to feed the window a current radius or preset.
    QVariantMap params;
    // Returned by isBusy; a case sets it to play an engine that is in the middle of work.
    bool busy = false;

    void setOption(int, bool) override { }
    bool loadResources() override { return true; }
    void setParams(const QVariantMap &map, int, const QString &) override
    {
        // The map is kept twice, whole in sent and key by key in params, because some cases
        // compare single messages and others the state that results from several.
        sent << map;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            params.insert(it.key(), it.value());
        // A preset sent as kpp_file reads back as current_kpp_file, so code that asks getParams
        // for the current preset sees the last one sent.
        if (map.contains(QStringLiteral("kpp_file")))
            params.insert(QStringLiteral("current_kpp_file"), map.value(QStringLiteral("kpp_file")));
    }
    QVariantMap getParams() override { return params; }
    bool isBusy() override { return busy; }
    bool keyEvent(QKeyEvent *) override { return false; }
    bool statusQuery() override { return false; }
    void onFocusLost(int) override { }
    void recognisedShape(const QVariant &, bool, int, const QVector<QPointF> &, double, int) override { }
    void shutdown() override { }
    void release() override { }
    void onDocumentClosed(IDocument *) override { }
    void onViewRemoved(QGraphicsView *) override { }
    void refresh() override { }
    bool isEmpty() override { return true; }
    bool renderImage(QGraphicsView *, int, QImageEx &, QRect, bool, bool, double) override { return false; }
    bool isPainting() override { return false; }
    bool isPaintingOn(const IVdPage *) override { return false; }
    bool beginStroke(const QPointF &, double) override { return false; }
    bool strokeTo(const QPointF &, double) override { return false; }
    void endStroke() override { }
};

// Opens activeVdPainter and the private data pointer d to the tests, which set internal fields
// directly and read them back.
class BrushWindow : public InspectableWindow {
public:
    using CVDMainWindow::activeVdPainter;
    using CVDMainWindow::d;

    // Texts of the message boxes answered so far in the current case; init empties it.
    QStringList alerts;
    // Answers Yes to each box it is given and notes the text, so a modal question cannot stall the
    // run and the case can still check what was asked.
    MessageBoxes::Answerer answerer{[this](const CVDMsgBoxQueue::Request &box) {
        alerts << box.text;
        return int(CVDMsgBox::ResultYes);
    }};
};

// Compared as a whole string with the recorded alert, so a change of wording in the window must be
// repeated here.
const QString Unselected = QStringLiteral("This function requires an image object to be selected, please confirm.");

// One window serves all cases. What a case leaves behind in the window, the framework or the
// recorder would leak into the next, so init sets the starting state and cleanup closes the
// document again.
class TestBrushPainter : public QObject {
    Q_OBJECT

    std::unique_ptr<CVdCallback> m_callback;
    std::unique_ptr<BasicWindowSession<BrushWindow>> m_session;
    RecordingPainter m_painter;
    // The window's own controller, held while m_painter stands in its place and put back before
    // the window is destroyed.
    IVdControllerApi *m_realPainter = nullptr;
    BrushWindow *window() const { return m_session->window.get(); }
    IVdPage *page() const { return window()->GetCurrentPage(); }
    IFramework *framework() const { return GetFramework(); }

    // Opens a blank white page of the given size as a new document. A failing QVERIFY in here
    // returns from this helper, not from the case that called it.
    void newCanvas(int width, int height)
    {
        window()->setDocInfo({{"docWidth", width}, {"docHeight", height}, {"docRatio", 72}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        QVERIFY(page());
        // Empties the layer list after the document is made, so rows in it come from the case
        // itself.
        window()->d->m_layerController->clearLayer();
    }

    // Places a red 40 x 30 image at (10, 10) on the current page. It is neither selected nor
    // listed as a layer; makeMainRow does that.
    CVDRootObject *addPicture(int subtype = -1)
    {
        return placePicture(page(), solidPicture(QSize(40, 30), Qt::red), QPointF(10, 10), false, subtype);
    }

    // The object as the selected main row of the layer list, and as the page's selection.
    void makeMainRow(CVDRootObject *object)
    {
        CLayerController *layers = window()->d->m_layerController;
        // The count is used as the insert position, which appends. The row is then looked up by
        // object id instead of being assumed equal to that position.
        layers->addLayerItem(layers->getCount(), object, 0, QString(), false, false);
        // The map must use the same id as the layer list, since that id is what ties a row to its
        // object.
        window()->d->m_objectMap.insert(CLayerController::objectId(object), object);
        const int row = layers->getIndexByObjId(CLayerController::objectId(object));
        layers->setLayerSelected(row, true);
        layers->setLayerMain(row, true);
        page()->selectObject(object);
    }

    // Finds the layers by their image_type parameter in the page's own object list, so ordinary
    // pictures and groups do not count. The painterLayer flag is a separate mark, checked in the
    // activation case.
    QList<CVDRootObject *> painterLayers() const
    {
        QList<CVDRootObject *> found;
        for (CVDRootObject *object : page()->getObjects()) {
            if (object->getOtherParams(QStringLiteral("image_type")).toString() == QLatin1String("vd_painter"))
                found << object;
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        // Folders and QML types are prepared before the session, because the session builds the
        // window.
        prepareApplicationFolders();
        registerQmlTypes();
        m_session = std::make_unique<BasicWindowSession<BrushWindow>>(true);
        m_callback = std::make_unique<CVdCallback>();
        framework()->setCallback(m_callback.get());
        window()->resize(1280, 800);
        // The real controller is saved before the field is overwritten. The recorder is a member
        // of the test object and so outlives the window that points to it.
        m_realPainter = window()->d->m_painterController;
        window()->d->m_painterController = &m_painter;
    }

    void init()
    {
        newCanvas(800, 600);
        // Cleared after the canvas is made, so that messages sent while opening the document do
        // not count towards the case.
        m_painter.sent.clear();
        // The radius the engine reports at the start; the blur case expects this 600 to come back
        // in the settings.
        m_painter.params = {{QStringLiteral("radius"), 600}};
        m_painter.busy = false;
        // Most cases need the resources to count as loaded; those about the unloaded state switch
        // this off themselves.
        window()->d->m_painter_resouce_loaded = true;
        window()->d->m_painterParamRecord.clear();
        window()->setAction(CVDMainWindow::NEWGRAFFITI);
        // The status lives in the framework, not in the document, so it would survive from the
        // case before and change which messages an activation sends.
        framework()->setStringValue(QStringLiteral("painter_status"), QString());
        window()->alerts.clear();
    }

    void cleanup()
    {
        window()->deactivatePainter(true, false);
        // Dropped explicitly as well, because deactivation keeps the painter object while the
        // engine is busy, and a case that fails halfway can leave busy set.
        window()->d->m_graphicsView->setPainterObject(nullptr);
        page()->clearSelection();
        closeLastDocument();
    }

private:
    // Tidying up between cases: what a case drew is not kept, so closing asks nothing.
    void closeLastDocument()
    {
        if (IDocument *document = window()->d->m_viewList.last()->getDocument())
            document->setModified(false);
        // Closes the view at the end of the list, the one whose document was just marked
        // unmodified. The list must not be empty, which holds because init has opened a document.
        window()->closeDocument(window()->d->m_viewList.size() - 1, false);
    }

private slots:
    void cleanupTestCase()
    {
        // The window gets its own controller back before the session is reset, so its teardown
        // does not run against the recorder. The callback is detached while the object behind it
        // still exists.
        window()->d->m_painterController = m_realPainter;
        framework()->setCallback(nullptr);
        m_session.reset();
    }

    // ---- Activation ------------------------------------------------------------------------

    void brushWithoutTargetPaintsIntoANewLayer_data()
    {
        // The budget is a pixel count, 8192 x 6000 = 49,152,000. A page above it is scaled to fit
        // a box of that size: 10000 x 8000 gives factors 0.8192 and 0.75, the smaller wins, and
        // the result is 7500 x 6000. 8000 x 6100 is taller than the box but has 48,800,000 pixels,
        // so it stays as it is.
        QTest::addColumn<QSize>("pageSize");
        QTest::addColumn<QSize>("imageSize");
        QTest::newRow("over the budget") << QSize(16384, 4000) << QSize(8192, 2000);
        QTest::newRow("tall, height bound") << QSize(10000, 8000) << QSize(7500, 6000);
        QTest::newRow("under the budget") << QSize(8000, 6100) << QSize(8000, 6100);
        QTest::newRow("exactly the budget") << QSize(8192, 6000) << QSize(8192, 6000);
    }

    void brushWithoutTargetPaintsIntoANewLayer()
    {
        QFETCH(QSize, pageSize);
        QFETCH(QSize, imageSize);
        // Replaces the 800 x 600 page from init by one of the row's size, so cleanup again has a
        // single document to close.
        closeLastDocument();
        newCanvas(pageSize.width(), pageSize.height());
        QSignalSpy tools(window(), &CVDMainWindow::currentToolChanged);
        QVERIFY(window()->doSelectBrush(false));
        QCOMPARE(framework()->getCurrentTool(), int(ToolCode::Brush));
        QCOMPARE(tools.last().first().toString(), QStringLiteral("painter"));
        QCOMPARE(window()->d->m_painterState, 1);
        // Selecting the brush announces the tool but adds nothing to the page; the layer appears
        // with the request below.
        QVERIFY(painterLayers().isEmpty());

        // The engine asks for a layer when the stroke starts.
        QVERIFY(window()->createPainterObject(true));
        const QList<CVDRootObject *> layers = painterLayers();
        QCOMPARE(layers.size(), 1);
        // Image and object size differ on purpose: the bitmap is limited by the budget while the
        // object still covers the full page. For 16384 x 4000 the bitmap is 8192 x 2000, stretched
        // by two.
        QCOMPARE(layers.first()->getImage().size(), imageSize);
        QCOMPARE(layers.first()->getSize().toSize(), pageSize);
        QVERIFY(layers.first()->getObjectData().painterLayer);
        QCOMPARE(window()->d->m_graphicsView->getPainterObject(), layers.first());
        QCOMPARE(page()->getEditingObject(), layers.first());
    }

    void lockedImageIsNoTargetUnlessPaintable_data()
    {
        // taken says whether the eraser accepts the locked picture as its target.
        QTest::addColumn<int>("subtype");
        QTest::addColumn<bool>("taken");
        QTest::newRow("plain image") << -1 << false;
        QTest::newRow("subtype 400") << 400 << true;
    }

    void lockedImageIsNoTargetUnlessPaintable()
    {
        QFETCH(int, subtype);
        QFETCH(bool, taken);
        CVDRootObject *picture = addPicture(subtype);
        makeMainRow(picture);
        // Locked after it became the main row, so the refusal comes from the lock and not from a
        // missing selection.
        picture->setLocked(true, false, false);
        // The eraser needs a target: a refused one alerts and leaves the tool as it was.
        const int before = framework()->getCurrentTool();
        QCOMPARE(window()->doSelectBrush(true), taken);
        QCOMPARE(window()->alerts, taken ? QStringList() : QStringList {Unselected});
        if (!taken)
            QCOMPARE(framework()->getCurrentTool(), before);
        // The layer of a requested stroke is never a locked image.
        QVERIFY(window()->doSelectBrush(false));
        // Activation may or may not have left a painter object. Requesting one just when there is
        // none keeps the count of painter layers below at exactly one.
        if (!window()->d->m_graphicsView->getPainterObject())
            QVERIFY(window()->createPainterObject(true));
        QVERIFY(window()->d->m_graphicsView->getPainterObject() != picture);
        QCOMPARE(painterLayers().size(), 1);
    }

    void groupIsTakenByActivationNotByARequest()
    {
        // A group is accepted as painter object when the brush is activated, but a request for a
        // stroke layer passes it over and makes a new layer.
        CVDRootObject *group = page()->createGroup(QStringLiteral("g"));
        QVERIFY(group);
        makeMainRow(group);
        QVERIFY(window()->doSelectBrush(false));
        QCOMPARE(window()->d->m_graphicsView->getPainterObject(), group);
        QVERIFY(painterLayers().isEmpty());

        // Both the painter object and the editing object are cleared, otherwise the request could
        // settle for the group that activation had set.
        window()->d->m_graphicsView->setPainterObject(nullptr);
        page()->setEditingObject(nullptr, true);
        QVERIFY(window()->createPainterObject(true));
        QCOMPARE(painterLayers().size(), 1);
    }

    void eraserWithoutTargetAlertsAndKeepsTheTool()
    {
        const int before = framework()->getCurrentTool();
        // The spy proves the refusal happens before the tool changes: no signal at all, not a
        // switch followed by a switch back.
        QSignalSpy tools(window(), &CVDMainWindow::currentToolChanged);
        QVERIFY(!window()->doSelectBrush(true));
        QCOMPARE(window()->alerts, QStringList {Unselected});
        QCOMPARE(framework()->getCurrentTool(), before);
        QVERIFY(tools.isEmpty());
    }

    void brushAfterAnAdjustPenRestoresItsRecord()
    {
        // Activation alone: the tool bar page applies its preset once the tool is announced.
        window()->d->m_painterParamRecord = {{"kpp_file", "/share/presets/a.kpp"}, {"radius", 33}, {"color", "#ff0000"}};
        // An adjust status is what makes the next activation restore the record; with the empty
        // status from init the short path would be taken.
        framework()->setStringValue(QStringLiteral("painter_status"), QStringLiteral("adjust"));
        QVERIFY(window()->activeVdPainter(false));
        // The record is split in two: the preset goes out alone and first, then the remaining
        // values with the normal blend mode and alpha preservation off. Merged or swapped messages
        // would fail here.
        QCOMPARE(m_painter.sent.size(), 2);
        QCOMPARE(m_painter.sent.at(0), (QVariantMap {{"kpp_file", "/share/presets/a.kpp"}}));
        const QVariantMap second = m_painter.sent.at(1);
        QCOMPARE(second.value("compositeOp").toString(), QStringLiteral("normal"));
        QCOMPARE(second.value("preserve_alpha"), QVariant(false));
        QCOMPARE(second.value("radius").toInt(), 33);
        QCOMPARE(second.value("color").toString(), QStringLiteral("#ff0000"));
        // The status moves from adjust to on, which is why the second activation below no longer
        // restores anything.
        QCOMPARE(framework()->getStringValue(QStringLiteral("painter_status")), QStringLiteral("on"));

        // Without an adjust pen before, only the erase mode is sent.
        m_painter.sent.clear();
        QVERIFY(window()->activeVdPainter(false));
        QCOMPARE(m_painter.sent, (QList<QVariantMap> {{{"eraserMode", false}}}));
    }

    void resourcesNotLoadedOnlySwitchTheTool()
    {
        // Activation still returns true and switches the tool, but neither the engine nor
        // listeners of the painter selection hear of it, and a layer request is refused.
        window()->d->m_painter_resouce_loaded = false;
        QSignalSpy painter(window(), &CVDMainWindow::painterSelectedChanged);
        QVERIFY(window()->activeVdPainter(false));
        QCOMPARE(framework()->getCurrentTool(), int(ToolCode::Brush));
        QVERIFY(painter.isEmpty());
        QVERIFY(m_painter.sent.isEmpty());
        QVERIFY(!window()->createPainterObject(true));
        // Closes any box still open after the refused request, so it does not reach the next case.
        MessageBoxes::dismissAll();
    }

    void busyEngineKeepsDeactivationSilent()
    {
        QVERIFY(window()->doSelectBrush(false));
        QVERIFY(window()->createPainterObject(true));
        QSignalSpy painter(window(), &CVDMainWindow::painterSelectedChanged);
        // While the engine is busy, deactivation must change nothing: no signal, and the painter
        // object stays. The same call with the same arguments works once busy is false again.
        m_painter.busy = true;
        window()->deactivatePainter(true, true);
        QVERIFY(painter.isEmpty());
        QVERIFY(window()->d->m_graphicsView->getPainterObject());
        m_painter.busy = false;
        window()->deactivatePainter(true, true);
        QCOMPARE(painter.size(), 1);
        // The signal's argument is 0 when the painter is left.
        QCOMPARE(painter.first().first().toInt(), 0);
        QVERIFY(!window()->d->m_graphicsView->getPainterObject());
    }

    void exitPainterReturnsToTheSelectTool()
    {
        window()->exitPainter(); // nothing painted on: nothing happens
        QVERIFY(window()->doSelectBrush(false));
        QVERIFY(window()->createPainterObject(true));
        // The spies are created after activation and layer creation, so the first entry of each
        // belongs to exitPainter.
        QSignalSpy painter(window(), &CVDMainWindow::painterSelectedChanged);
        QSignalSpy modes(window(), &CVDMainWindow::objectSelectionChanged);
        QSignalSpy tools(window(), &CVDMainWindow::currentToolChanged);
        window()->exitPainter();
        QCOMPARE(framework()->getStringValue(QStringLiteral("painter_status")), QStringLiteral("off"));
        QVERIFY(!painter.isEmpty());
        QCOMPARE(painter.first().first().toInt(), 0);
        QVERIFY(!modes.isEmpty());
        QCOMPARE(modes.first().first().toString(), QStringLiteral("adjustcanvas"));
        QCOMPARE(tools.first().first().toString(), QStringLiteral("select_tool"));
        QVERIFY(!window()->d->m_graphicsView->getPainterObject());
    }

    // ---- Parameters ------------------------------------------------------------------------

    void radiusBeforeLoadingIsOnlyRemembered()
    {
        window()->d->m_painter_resouce_loaded = false;
        window()->setParamForPainter(QStringLiteral("radius"), 40);
        // The value waits in m_painterParam. It goes neither to the engine nor into the record
        // that an activation after an adjust pen would replay.
        QCOMPARE(window()->d->m_painterParam.toInt(), 40);
        QVERIFY(m_painter.sent.isEmpty());
        QVERIFY(window()->d->m_painterParamRecord.isEmpty());
    }

    void singleKeysAreRecordedMapsAreNot()
    {
        // The overload that takes a map forwards it without touching the record; the one that
        // takes a key and a value also stores it there.
        window()->setParamForPainter(QVariantMap {{"color", "#00ff00"}});
        QVERIFY(!window()->d->m_painterParamRecord.contains("color"));
        QCOMPARE(m_painter.sent.first().value("color").toString(), QStringLiteral("#00ff00"));
        window()->setParamForPainter(QStringLiteral("color"), QStringLiteral("#0000ff"));
        QCOMPARE(window()->d->m_painterParamRecord.value("color").toString(), QStringLiteral("#0000ff"));
        // The whole message is compared, so it also fixes that a single key travels together with
        // the current erase mode, false here.
        QCOMPARE(m_painter.sent.last(), (QVariantMap {{"color", "#0000ff"}, {"eraserMode", false}}));
    }

    void blurPenKeepsItsRadiiAndSendsOpacityOnce()
    {
        const QString preset = CVDAppSetting::GetInstance()->getPainterSharePath() + "/defaultpresets/filter.kpp";
        window()->handleBrightBrush({}, QStringLiteral("blur_filter"));
        // Entering the blur pen takes two messages, first the preset with the filter id, then the
        // settings with the radii.
        QCOMPARE(m_painter.sent.size(), 2);
        QCOMPARE(m_painter.sent.at(0).value("kpp_file").toString(), preset);
        QCOMPARE(m_painter.sent.at(0).value("Filter/id").toString(), QStringLiteral("gaussian blur"));
        QVariantMap settings = m_painter.sent.at(1);
        QVariantMap config = settings.value("filterconfig").toMap();
        QCOMPARE(config.value("horizRadius").toInt(), 10);
        QCOMPARE(config.value("vertRadius").toInt(), 10);
        // No radius was passed in, so the one reported by the engine, 600 from init, is sent back.
        QCOMPARE(settings.value("radius").toInt(), 600);
        QCOMPARE(settings.value("opacity").toDouble(), 1.0);
        QCOMPARE(framework()->getStringValue(QStringLiteral("painter_status")), QStringLiteral("blur"));

        m_painter.sent.clear();
        window()->handleBrightBrush({{"blurRadius", 4}}, QStringLiteral("blur_filter"));
        // An empty map reuses the blur radius of the call before, so 4 is expected and not the
        // default of 10. Opacity is missing because the blur pen was already active; it is sent on
        // entering.
        window()->handleBrightBrush({}, QStringLiteral("blur_filter"));
        settings = m_painter.sent.last();
        config = settings.value("filterconfig").toMap();
        QCOMPARE(config.value("horizRadius").toInt(), 4);
        QVERIFY(!settings.contains("opacity"));
    }

    void brightAfterDarkChangesColourNotPreset()
    {
        window()->handleBrightBrush({{"brush_type", "soft"}}, QStringLiteral("dark"));
        // Entering from a state without an adjust pen loads the preset, so the first message names
        // the file.
        QCOMPARE(m_painter.sent.first().value("kpp_file").toString(),
            CVDAppSetting::GetInstance()->getPainterSharePath() + "/presets/1.13.2.Adjust_Dodge.kpp");
        m_painter.sent.clear();
        window()->handleBrightBrush({{"brush_type", "soft"}}, QStringLiteral("bright"));
        // Dark and bright share the preset for the soft type. Switching between them therefore
        // takes one message with colour, blend mode and alpha preservation.
        QCOMPARE(m_painter.sent.size(), 1);
        QCOMPARE(m_painter.sent.first().value("color").toString(), QStringLiteral("#FF3A3A3A"));
        QCOMPARE(m_painter.sent.first().value("compositeOp").toString(), QStringLiteral("dodge"));
        QCOMPARE(m_painter.sent.first().value("preserve_alpha"), QVariant(true));

        // Another brush type keeps the current preset: no bare folder is sent as a preset.
        m_painter.sent.clear();
        window()->handleBrightBrush({{"brush_type", "other"}}, QStringLiteral("bright"));
        QCOMPARE(m_painter.sent.size(), 1);
        QVERIFY(!m_painter.sent.first().contains("kpp_file"));
    }

    void adjustPenWithoutResourcesWarns()
    {
        window()->d->m_painter_resouce_loaded = false;
        // Nothing may reach the engine before its resources are loaded; the user gets a warning
        // box instead.
        window()->handleBrightBrush({}, QStringLiteral("finger"));
        QVERIFY(m_painter.sent.isEmpty());
        QCOMPARE(MessageBoxes::lastRaised().icon, int(CVDMsgBox::IconWarning));
    }

    void chiselMarkerCursorIsAnEighth()
    {
        QVERIFY(window()->doSelectBrush(false));
        // Written straight into the recorder's state, because the cursor width depends on the
        // preset the engine reports. For the chisel marker, radius 80 gives 80 / 8 = 10; for the
        // other preset it stays 80.
        m_painter.params.insert("current_kpp_file", "/share/presets/1.8.1.Marker_Chisel_Smooth.kpp");
        window()->setParamForPainter(QStringLiteral("radius"), 80);
        QCOMPARE(window()->d->m_penCursorWidth, 10);
        m_painter.params.insert("current_kpp_file", "/share/presets/1.2.2.Basic_1.kpp");
        window()->setParamForPainter(QStringLiteral("radius"), 80);
        QCOMPARE(window()->d->m_penCursorWidth, 80);
    }

    void phantomOfANonStampIsTheStoredMap()
    {
        CVDRootObject *picture = addPicture();
        page()->selectObject(picture);
        window()->setPhantomAttribute({{"a", 1}, {"b", 2}});
        // The second map is merged into the first: b is replaced by 3 and a survives.
        window()->setPhantomAttribute({{"b", 3}});
        // Created after both calls to setPhantomAttribute, so the empty spy speaks for
        // getPhantomParam alone: on a plain picture, reading emits no update.
        QSignalSpy updated(window(), &CVDMainWindow::updatePhantomAttribute);
        QCOMPARE(window()->getPhantomParam(), (QVariantMap {{"a", 1}, {"b", 3}}));
        QVERIFY(updated.isEmpty());
    }

    // ---- Advanced settings -----------------------------------------------------------------

    void emptyAdvancedMapSendsEveryDefault_data()
    {
        QTest::addColumn<bool>("erase");
        QTest::addColumn<int>("size");
        // The size shown for each tool after an empty map: 75 for the brush, 20 for the eraser.
        QTest::newRow("brush") << false << 75;
        QTest::newRow("eraser") << true << 20;
    }

    void emptyAdvancedMapSendsEveryDefault()
    {
        QFETCH(bool, erase);
        QFETCH(int, size);
        // The eraser refuses to activate without a target, so it needs a picture as main row
        // first.
        if (erase) {
            CVDRootObject *picture = addPicture();
            makeMainRow(picture);
        }
        QVERIFY(window()->doSelectBrush(erase));
        // Both sizes are moved away from their defaults, so the checks below can tell a reset from
        // a value that was already right.
        window()->setPainterBrushSize(5);
        window()->setEraserSize(5);
        m_painter.sent.clear();
        CPadController pad;
        pad.setHost(MainWindowPanelHost::of(window()));
        QSignalSpy advanced(window(), &CVDMainWindow::brushEraserAdvanceParamsChanged);
        pad.loadAdvanceParams({});
        QStringList keys;
        for (const QVariantMap &map : qAsConst(m_painter.sent)) {
            QCOMPARE(map.value("eraserMode").toBool(), erase);
            // A message holds the erase mode and at most one other key, and QMap sorts its keys.
            // In angle, eraserMode the wanted key comes first, in eraserMode, radius it comes
            // last; taking whichever is not eraserMode covers both.
            keys << (map.keys().first() == QLatin1String("eraserMode") ? map.keys().last() : map.keys().first());
        }
        // Order matters too: each default is a message of its own, and the indexes 1 and 14 used
        // below refer to positions in this list.
        QCOMPARE(keys,
            (QStringList {"disable_pressure", "radius", "opacity", "compositeOp", "maskType", "typeShape", "flow",
                "density", "spacing", "spikes", "randomness", "angle", "antialiasEdges", "useAutoSpacing",
                "autoSpacingCoeff", "preserve_alpha"}));
        // The engine is sent radius 75 for both tools, although the eraser's displayed size
        // becomes 20.
        QCOMPARE(m_painter.sent.at(1).value("radius").toInt(), 75);
        QCOMPARE(m_painter.sent.at(14).value("autoSpacingCoeff").toDouble(), 0.1);
        QCOMPARE(advanced.size(), 2);
        QCOMPARE(advanced.at(0), (QVariantList {"brushSize", size}));
        QCOMPARE(advanced.at(1), (QVariantList {"brushAlpha", 100}));
        QCOMPARE(erase ? window()->eraserSize() : window()->painterBrushSize(), size);
        QCOMPARE(pad.getCurrentCompositeOp(), QStringLiteral("normal"));
    }

    void advancedValuesGoToTheActiveTool()
    {
        CVDRootObject *picture = addPicture();
        makeMainRow(picture);
        QVERIFY(window()->doSelectBrush(true));
        // Known brush values, so the checks at the end show that settings loaded while erasing
        // leave the brush alone.
        window()->setPainterBrushSize(75);
        window()->setPainterBrushOpacity(100);
        CPadController pad;
        pad.setHost(MainWindowPanelHost::of(window()));
        pad.loadAdvanceParams({{"radius", 33}, {"opacity", 0.555}, {"compositeOp", "multiply"}});
        QCOMPARE(window()->eraserSize(), 33);
        // The percentage is cut, not rounded: 0.555 x 100 is 55.5 and becomes 55.
        QCOMPARE(window()->eraserOpacity(), 55);
        QCOMPARE(window()->painterBrushSize(), 75);
        QCOMPARE(window()->painterBrushOpacity(), 100);
        QCOMPARE(pad.getCurrentCompositeOp(), QStringLiteral("multiply"));
    }

    void autoSpacingCoefficient_data()
    {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<bool>("use");
        QTest::addColumn<double>("coefficient");
        // The coefficient arrives as a percentage: 40 / 100 = 0.4. It counts just when auto
        // spacing is switched on in the same map; given alone, the 40 is dropped and the default
        // 0.1 is sent.
        QTest::newRow("on with 40") << QVariantMap {{"useAutoSpacing", true}, {"autoSpacingCoeff", 40}} << true << 0.4;
        QTest::newRow("on alone") << QVariantMap {{"useAutoSpacing", true}} << true << 0.1;
        QTest::newRow("coefficient alone") << QVariantMap {{"autoSpacingCoeff", 40}} << false << 0.1;
    }

    void autoSpacingCoefficient()
    {
        QFETCH(QVariantMap, params);
        QFETCH(bool, use);
        QFETCH(double, coefficient);
        QVERIFY(window()->doSelectBrush(false));
        m_painter.sent.clear();
        CPadController pad;
        pad.setHost(MainWindowPanelHost::of(window()));
        pad.loadAdvanceParams(params);
        // Read from the merged state, since each setting arrives in a separate message.
        QCOMPARE(m_painter.params.value("useAutoSpacing").toBool(), use);
        QCOMPARE(m_painter.params.value("autoSpacingCoeff").toDouble(), coefficient);
    }

    // ---- Size preview ----------------------------------------------------------------------

    void penSizerSide_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("side");
        // The widget has a minimum side of 18: pens of 3 and 5 both get 18, while 64 gets a side
        // of 64.
        QTest::newRow("tiny") << 3 << 18;
        QTest::newRow("small") << 5 << 18;
        QTest::newRow("large") << 64 << 64;
    }

    void penSizerSide()
    {
        QFETCH(int, size);
        QFETCH(int, side);
        // Each row has its own parent on the stack. Its destructor deletes the child sizer, so the
        // next row starts with a new one.
        QWidget parent;
        CPenSizer *sizer = CPenSizer::getInstance(&parent);
        QVERIFY(sizer);
        sizer->setPenSize(size);
        QCOMPARE(sizer->size(), QSize(side, side));
        // The pen size is kept as given, even where the widget is larger than the pen.
        QCOMPARE(sizer->penSize(), size);
        // A circle as large as the widget touches its edges at the middle row.
        const QImage image = sizer->grab().toImage();
        // Holds for the 64 row alone. The corner pixel lies outside the circle and gives the
        // background colour; in row 32 the columns 0 and 63 must differ from it.
        if (size >= side) {
            const QRgb background = image.pixel(0, 0);
            QVERIFY(image.pixel(0, side / 2) != background);
            QVERIFY(image.pixel(side - 1, side / 2) != background);
        }
    }

    void penSizerFollowsItsWindow()
    {
        // A null parent asks for the existing sizer without creating one.
        QVERIFY(!CPenSizer::getInstance(nullptr)); // the previous parents are gone
        auto first = std::make_unique<QWidget>();
        CPenSizer *sizer = CPenSizer::getInstance(first.get());
        QCOMPARE(CPenSizer::getInstance(nullptr), sizer);
        QWidget other;
        // While the first parent lives, asking with another parent returns the same sizer and does
        // not create a second.
        QCOMPARE(CPenSizer::getInstance(&other), sizer);
        // Deleting the parent deletes the sizer with it. The shared pointer must then read as
        // null, or the next call would return a dangling widget.
        first.reset();
        QVERIFY(!CPenSizer::getInstance(nullptr));
        CPenSizer *fresh = CPenSizer::getInstance(&other);
        QVERIFY(fresh);
        QCOMPARE(fresh->parentWidget(), &other);
    }

    void previewShowsBesideThePanelAndHidesOnMove()
    {
        // Earlier parents are gone by now, so the preview has to create the sizer itself, with the
        // window as parent.
        window()->doPreviewPenSize(40);
        CPenSizer *sizer = CPenSizer::getInstance(nullptr);
        QVERIFY(sizer);
        QCOMPARE(sizer->parentWidget(), window());
        // isVisibleTo asks whether the sizer would show if the window did, so the check does not
        // depend on the window being on screen.
        QVERIFY(sizer->isVisibleTo(window()));
        QCOMPARE(sizer->geometry(), window()->penSizePreviewRect(40));
        window()->doHidePenSize();
        // Hiding keeps the widget alive, so the same pointer can still be asked here.
        QVERIFY(!sizer->isVisibleTo(window()));
    }
};

} // namespace

// Creates the application object and runs the test slots in the order they are declared. The moc
// file is included below because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestBrushPainter)
#include "tst_brush_painter.moc"
