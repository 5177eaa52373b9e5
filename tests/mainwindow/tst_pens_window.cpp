// Pens over the real engine: the pen record and tools, the art pen, stroke folding, tool
// colours, the bucket, the colour controller and relays, fills and image-select routing.
#include "EngineCodes.h"
#include "CVDMainWindow_p.h"
#include "MainWindowFixture.h"
#include "MediaFixtures.h"

#include "BoxCloser.h"

#include "CColorController.h"
#include "CEngineCallLog.h"
#include "CLayerController.h"
#include "CPadController.h"
#include "CPageBgProp.h"
#include "CPenSettings.h"
#include "CToolSettings.h"
#include "CVDRootObject.h"
#include "CVDGraphicsView.h"
#include "CVdCallback.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "DialogPages.h"
#include "PlatformPaths.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtEndian>
#include <QtTest>

namespace {

class PensWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
};

QImage solidStraight(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QStringList callsContaining(const QString &prefix)
{
    QStringList found;
    for (const QString &line : CEngineCallLog::lines())
        if (line.contains(prefix))
            found << line;
    return found;
}

class TestPensWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<CVdCallback> m_callback;
    std::unique_ptr<BasicWindowSession<PensWindow>> m_session;
    QTemporaryDir m_dir;
    PensWindow *window() const { return m_session->window.get(); }
    IVdPage *page() const { return window()->GetCurrentPage(); }
    CPenSettings *pen() const { return GetFramework()->getPenSettings(); }

    CVDRootObject *addObject(int type, int subtype = -1, const QImage &image = solidStraight(40, 30, Qt::red))
    {
        CVDRootObject *object = type == 3 ? GetFramework()->createObjectFromImage(3, image, subtype, true, page())
                                          : GetFramework()->createObject(type, subtype, false, page());
        page()->addObject(object, QPointF(0, 0), false, false);
        window()->d->m_objectMap.insert(CLayerController::objectId(object), object);
        return object;
    }

    // Layer rows topmost first, as the layer list shows them.
    void setRows(const QList<CVDRootObject *> &objects)
    {
        CLayerController *layers = window()->d->m_layerController;
        layers->clearLayer();
        for (CVDRootObject *object : objects)
            layers->addLayerItem(layers->getCount(), object, 0, QString(), false, false);
    }

    void selectOnly(CVDRootObject *object)
    {
        page()->clearSelection();
        page()->selectObject(object);
        CLayerController *layers = window()->d->m_layerController;
        setRows({object});
        layers->setLayerSelected(0, true);
        layers->setLayerMain(0, true);
    }

private slots:
    void initTestCase()
    {
        prepareApplicationFolders();
        registerQmlTypes();
        m_session = std::make_unique<BasicWindowSession<PensWindow>>(true);
        m_callback = std::make_unique<CVdCallback>();
        GetFramework()->setCallback(m_callback.get());
        window()->resize(1280, 800);
    }

    void init()
    {
        window()->setDocInfo({{"docWidth", 200}, {"docHeight", 100}, {"docRatio", 72}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        QVERIFY(page());
        window()->d->m_layerController->clearLayer();
        window()->d->m_penAttribute.clear();
        window()->d->m_penKind = 0;
        window()->d->m_userRecordMap.clear();
        window()->d->m_toolParams.clear();
        GetFramework()->setCurrentTool(ToolCode::Select, true, nullptr);
        GetFramework()->setStringValue(QStringLiteral("key_selection"), QString());
        GetFramework()->getToolSettings()->setFillParam(QVariant());
        CEngineCallLog::clear();
        CEngineCallLog::setEnabled(true);
    }

    void cleanup()
    {
        CEngineCallLog::setEnabled(false);
        page()->clearSelection();
        for (IDocument *document : GetFramework()->getDocuments())
            document->setModified(false);
        window()->closeDocument(window()->d->m_viewList.size() - 1, false);
    }

    void cleanupTestCase()
    {
        GetFramework()->setCallback(nullptr);
        m_session.reset();
    }

    // ---- Pen record and tools -------------------------------------------------------------

    void emptyRecordTakesTheSavedPen()
    {
        window()->d->m_userRecordMap.insert("graffitiparam", QVariantMap{{"pen_color", "#330000FF"}, {"pen_width", 7}});
        const QVariantMap pen = window()->getPenParameter();
        QCOMPARE(pen.value("pen_color").value<QColor>(), QColor(0, 0, 255, 255));
        QCOMPARE(pen.value("pen_width").toInt(), 7);
        QCOMPARE(pen.value("type").toString(), QStringLiteral("pen"));
        // Defaults never come back once the record holds a key.
        window()->d->m_userRecordMap.clear();
        QCOMPARE(window()->getPenParameter().value("pen_width").toInt(), 7);
    }

    void colourWithAlphaReachesPenAndKindWithoutToolChange()
    {
        window()->d->m_penKind = 6; // Chinese colour brush: colour code 104
        window()->setPenParameter({{"pen_color", "#00FF00"}, {"pen_alpha", 64}});
        QCOMPARE(window()->d->m_penAttribute.value("pen_color").toString(), QStringLiteral("#4000ff00"));
        QCOMPARE(pen()->penColor(100), QColor(0, 255, 0, 64));
        QCOMPARE(pen()->penColor(104), QColor(0, 255, 0, 64));
        QVERIFY(callsContaining("setCurrentTool").isEmpty());
    }

    void penTypesSelectTheirTools_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("tools");
        QTest::addColumn<int>("recorded");
        QTest::addColumn<bool>("brushStyle");
        QTest::newRow("colour brush") << "china_brush_color" << QStringList{"104", "110"} << 104 << true;
        QTest::newRow("smart pen") << "smart_pen" << QStringList{"106", "106"} << 106 << false;
        // An unknown type reselects the tool of the kind that was current.
        QTest::newRow("unknown") << "eraser" << QStringList{"100"} << 100 << false;
    }

    void penTypesSelectTheirTools()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, tools);
        QFETCH(int, recorded);
        QFETCH(bool, brushStyle);
        QSignalSpy announced(window(), &CVDMainWindow::toolOrObjectChanged);
        window()->setPenParameter({{"type", type}});
        QStringList selected;
        for (const QString &line : callsContaining("setCurrentTool("))
            selected << line.section('(', 1).section(',', 0, 0);
        QCOMPARE(selected, tools);
        QCOMPARE(CVDAppSetting::GetInstance()->getCurrentToolType(0), recorded);
        QCOMPARE(window()->d->m_penAttribute.value("type").toString(), type);
        QCOMPARE(announced.size(), tools.size() - 1);
        if (brushStyle) {
            QByteArray style;
            QVERIFY(GetFramework()->getDefaultSpecialProperty(2230, 101, style));
            QDataStream in(style);
            qint32 value = 0;
            in >> value;
            QCOMPARE(value, 3);
        }
        // A type alone leaves an empty width in the record.
        QVERIFY(window()->d->m_penAttribute.contains("pen_width"));
        QVERIFY(!window()->d->m_penAttribute.value("pen_width").isValid());
    }

    // The pen button takes up its pen whatever tool came before; the shape tools start the
    // pen's record with their colour and width.
    void penButtonTakesUpThePenAfterAnotherTool_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("shapeStyled");
        QTest::addColumn<bool>("imagePen");
        QTest::addColumn<int>("taken");
        QTest::newRow("pencil after the shape tool") << int(ToolCode::Shape) << true << false << int(ToolCode::Pen);
        QTest::newRow("pencil after the sign tool") << int(ToolCode::Sign) << true << false << int(ToolCode::Pen);
        QTest::newRow("pencil after the select tool") << int(ToolCode::Select) << false << false << int(ToolCode::Pen);
        QTest::newRow("image pen after the shape tool") << int(ToolCode::Shape) << true << true << int(ToolCode::ArtPen);
    }

    void penButtonTakesUpThePenAfterAnotherTool()
    {
        QFETCH(int, before);
        QFETCH(bool, shapeStyled);
        QFETCH(bool, imagePen);
        QFETCH(int, taken);
        if (imagePen)
            window()->d->m_userRecordMap.insert("graffitiparam", QVariantMap{{"pen_type_index", 4}, {"pen_width", 9}});
        if (shapeStyled)
            window()->setShapeParam({{"pen_color", "#ff0000"}, {"pen_width", 3}});
        GetFramework()->setCurrentTool(before, true, nullptr);
        window()->doSelectGraffiti();
        QCOMPARE(GetFramework()->getCurrentTool(), taken);
        if (!imagePen)
            QCOMPARE(window()->getPenParameter().value("type").toString(), QStringLiteral("pen"));
    }

    void imagePenKeepsTheArtPen()
    {
        window()->d->m_userRecordMap.insert("graffitiparam", QVariantMap{{"pen_type_index", 4}, {"pen_width", 9}});
        QSignalSpy selection(window(), &CVDMainWindow::objectSelectionChanged);
        window()->doSelectGraffiti();
        // The art pen's tool again, with the stamps it has.
        QCOMPARE(callsContaining("setCurrentTool(").size(), 1);
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::ArtPen));
        QCOMPARE(selection.size(), 1);
        QCOMPARE(selection.first().first().toString(), QStringLiteral("Graffiti"));
    }

    void adjustPens()
    {
        CVDRootObject *image = addObject(3);
        selectOnly(image);
        QSignalSpy tool(window(), &CVDMainWindow::currentToolChanged);
        QSignalSpy typeClicked(window(), &CVDMainWindow::notifyAdjustPenToolTypeClicked);
        BoxCloser boxes;
        QVERIFY(window()->doSelectAdjustPen("clone"));
        QCOMPARE(boxes.shown, 0);
        QVERIFY(window()->doSelectAdjustPen("blur_filter", true));
        QCOMPARE(tool.size(), 2);
        QCOMPARE(tool.at(0).first().toString(), QStringLiteral("adjustPen"));
        QCOMPARE(tool.at(1).first().toString(), QStringLiteral("filterPen"));
        QCOMPARE(typeClicked.size(), 1);
        QCOMPARE(window()->d->m_keyText, QStringLiteral("blur_filter"));

        page()->clearSelection();
        QVERIFY(!window()->doSelectAdjustPen("clone"));
        QCOMPARE(boxes.shown, 1);
    }

    // ---- Art pen, motion paths, folding ----------------------------------------------------

    void artPenPictureBecomesOneStamp_data()
    {
        QTest::addColumn<bool>("asUrl");
        QTest::newRow("path") << false;
        QTest::newRow("file url") << true;
    }

    void artPenPictureBecomesOneStamp()
    {
        QFETCH(bool, asUrl);
        const QString path = m_dir.filePath("p.png");
        QVERIFY(solidStraight(300, 600, Qt::blue).save(path));
        window()->selectArtPenImage(asUrl ? PlatformPaths::toFileUrl(path) : path, 1.0, 100);
        QCOMPARE(callsContaining("setCurrentTool(103").size(), 1);
        QCOMPARE(pen()->stampImages().size(), 1);
        QCOMPARE(pen()->stampImages().first().size(), QSize(64, 128));
    }

    void artPenStampFileAndBadInput()
    {
        const QString path = m_dir.filePath("s.bie");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stampFile({solidStraight(100, 60, Qt::red), solidStraight(40, 20, Qt::green)}));
        file.close();
        window()->selectArtPenImage(path, 0.5, 60);
        QList<QSize> sizes;
        for (const QImage &image : pen()->stampImages())
            sizes << image.size();
        QCOMPARE(sizes.size(), 2);
        QVERIFY(sizes.contains(QSize(50, 30)) && sizes.contains(QSize(20, 10)));

        // A broken stamp file keeps the stamps; an unreadable picture hands a null image.
        const QString broken = m_dir.filePath("broken.bie");
        QFile bad(broken);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("nonsense");
        bad.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("art pen: stamps kept"));
        window()->selectArtPenImage(broken, 1.0, 100);
        QCOMPARE(pen()->stampImages().size(), 2);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("art pen: cannot read"));
        window()->selectArtPenImage(m_dir.filePath("missing.png"), 1.0, 100);
        QCOMPARE(pen()->stampImages().size(), 1);
        QVERIFY(pen()->stampImages().first().isNull());
    }

    void artPenPatterns()
    {
        pen()->setStampImages({});
        window()->selectPenArtPenType(5);
        QVERIFY(pen()->stampImages().isEmpty());
        window()->selectPenArtPenType(2);
        const QString skin = PlatformPaths::toLocalPath(CVDAppSetting::GetInstance()->getSkinPath(false));
        QCOMPARE(pen()->stampImages().size(), 1);
        QCOMPARE(pen()->stampImages().first(), QImage(skin + "pen/music.png"));
        QVERIFY(!pen()->stampImages().first().isNull());
        QCOMPARE(callsContaining("setCurrentTool(103").size(), 2);
    }

    void motionPathWithNothingSelected()
    {
        window()->drawLineForPath();
        QVERIFY(window()->d->m_drawingMotionPath);
        QCOMPARE(window()->d->m_motionPathOwner, nullptr);
        QCOMPARE(pen()->penWidth(100), 1);
        QCOMPARE(callsContaining("setCurrentTool(").first(), QStringLiteral("IFramework.setCurrentTool(100, true)"));
        window()->d->m_drawingMotionPath = false;
    }

    void strokesFold_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("merged");
        QTest::addColumn<int>("others");
        // A, B strokes; O another object (a line); I merged image; M a stroke drawn as a motion path.
        QTest::newRow("strokes over another object") << "ABO" << "AB" << 1;
        QTest::newRow("stroke over image") << "AIC" << "AI" << 1;
        QTest::newRow("another object on top") << "OAB" << "AB" << 1;
        QTest::newRow("another object between") << "AOB" << "" << 0;
        QTest::newRow("motion path skipped") << "AMB" << "AB" << 2;
    }

    void strokesFold()
    {
        QFETCH(QString, rows);
        QFETCH(QString, merged);
        QFETCH(int, others);
        // Other objects are made before the strokes (a new object ends an empty stroke);
        // the z order then puts the first row on top.
        QList<CVDRootObject *> objects;
        QString order = rows;
        std::stable_sort(order.begin(), order.end(), [](QChar a, QChar b) { return a == 'O' && b != 'O'; });
        QMap<QChar, CVDRootObject *> made;
        for (const QChar c : order) {
            CVDRootObject *object = nullptr;
            if (c == 'O')
                object = addObject(1100);
            else if (c == 'I')
                object = addObject(3, 200);
            else
                object = addObject(1020);
            if (c == 'M')
                object->setOtherParams(QStringLiteral("drawLineForPath"), QStringLiteral("true"));
            made.insert(c, object);
        }
        for (int i = 0; i < rows.size(); ++i) {
            objects << made.value(rows.at(i));
            objects.last()->setZorder(100 - i, -1, false);
        }
        setRows(objects);
        const int before = page()->getObjects().size();
        const bool done = window()->mergeDrawLineForPath(nullptr, 2);
        QCOMPARE(done, !merged.isEmpty());
        const QStringList merges = callsContaining("mergeObjects");
        if (merged.isEmpty()) {
            QVERIFY(merges.isEmpty());
            QCOMPARE(page()->getObjects().size(), before);
            return;
        }
        for (int i = 0; i < rows.size(); ++i) {
            const bool gone = !page()->getObjects().contains(objects.at(i));
            QCOMPARE(gone, merged.contains(rows.at(i)));
        }
        Q_UNUSED(others)
    }

    // ---- Tool colours and the bucket -------------------------------------------------------

    void toolColours_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("colour");
        QTest::newRow("transparent made opaque") << "binarycolor1" << QVariant(QColor(0, 0, 0, 255));
        QTest::newRow("outline") << "outlinecolor" << QVariant(QColor(Qt::black));
        QTest::newRow("pen") << "pencolor" << QVariant(QColor(Qt::red));
        QTest::newRow("unknown") << "nosuchkey" << QVariant(QStringLiteral("red"));
    }

    void toolColours()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, colour);
        QCOMPARE(window()->getToolColor(key), colour);
    }

    void colorInfoWritesTheFirstKeyAndEmitsOnce()
    {
        QSignalSpy changed(window(), &CVDMainWindow::updateColorInfo);
        const QVariantMap record{{"color", "#ff0000ff"}, {"alpha", 255}, {"enable", true}};
        window()->setProperty("colorInfo", QVariantMap{{"linecolor", record}, {"pencolor", record}});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(window()->d->m_toolColorParams.value("linecolor").toMap(), record);
        QCOMPARE(window()->d->m_toolColorParams.value("pencolor").toMap().value("color").toString(), QStringLiteral("red"));
        window()->setProperty("colorInfo", QVariantMap{{"linecolor", record}});
        QCOMPARE(changed.size(), 1);

        QSignalSpy selector(window(), &CVDMainWindow::colorSelectorValueChanged);
        window()->setColorSelectorValue("#123456");
        window()->setColorSelectorValue("#123456");
        QCOMPARE(selector.size(), 1);
    }

    // Nothing chosen: the bucket becomes the tool without choosing a layer for the person, and
    // a click fills the picture under it, or a new layer where there is none.
    void bucketWithNothingSelectedFillsWhereClicked_data()
    {
        QTest::addColumn<QPointF>("click");
        QTest::addColumn<bool>("newLayer");
        QTest::newRow("on the picture") << QPointF(70, 50) << false;
        QTest::newRow("beside it") << QPointF(20, 10) << true;
    }
    void bucketWithNothingSelectedFillsWhereClicked()
    {
        QFETCH(QPointF, click);
        QFETCH(bool, newLayer);
        CVDRootObject *image = addObject(3, -1, solidStraight(100, 60, Qt::white));
        image->setPos(QPointF(50, 20), false);
        setRows({image});
        page()->clearSelection();
        QSignalSpy selection(window(), &CVDMainWindow::objectSelectionChanged);
        BoxCloser boxes;
        QVERIFY(window()->doPaintBucket());
        QVERIFY(window()->isPaintBucketActive());
        QCOMPARE(boxes.shown, 0);
        QVERIFY(page()->getSelectedObjects().isEmpty());
        QVERIFY(window()->d->m_layerController->getLayerMain().isEmpty());
        QVERIFY(!selection.isEmpty());
        QCOMPARE(selection.last().first().toString(), QStringLiteral("paintbucket"));
        QTRY_COMPARE(GetFramework()->getToolSettings()->imageSelectParams().value("shape").toString(),
                     QStringLiteral("bucket"));
        window()->d->m_userRecordMap.insert("bucketparam", QVariantMap{{"color", "#00ff00"}});
        window()->doUpdateSingleAlpha(255);
        const int objects = page()->getObjects().size();
        QGraphicsView *view = window()->d->m_graphicsView;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->mapFromScene(page()->getPageRect().topLeft() + click));
        QCOMPARE(page()->getObjects().size(), objects + (newLayer ? 1 : 0));
        if (newLayer) {
            CVDRootObject *layer = page()->getObjects().last();
            QCOMPARE(layer->GetType(), 3);
            QCOMPARE(layer->getImage().pixelColor(click.toPoint()), QColor(Qt::green));
            QCOMPARE(image->getImage().pixelColor(20, 30), QColor(Qt::white));
            // The new layer and its fill go in one step.
            window()->undo();
            QCOMPARE(page()->getObjects().size(), objects);
        } else {
            QCOMPARE(image->getImage().pixelColor(20, 30), QColor(Qt::green));
        }
        QCOMPARE(boxes.shown, 0);
    }

    // A stroke the person will not have converted keeps the bucket and says why it is not filled.
    void bucketOnAStrokeRefusedStaysTheTool()
    {
        CVDRootObject *stroke = addObject(ObjectType::Line);
        selectOnly(stroke);
        window()->recordCurentMode();
        window()->setAction(CVDMainWindow::BUCKETPEN);
        BoxCloser boxes;
        QVERIFY(window()->doPaintBucket());
        QCOMPARE(boxes.shown, 1);
        QCOMPARE(stroke->GetType(), int(ObjectType::Line));
        QCOMPARE(window()->getAction(), int(CVDMainWindow::BUCKETPEN));
        QVERIFY(window()->isPaintBucketActive());
        QVERIFY(window()->getQmlDialogMap().contains(DialogPages::PageTips));
        window()->closeDialog(DialogPages::PageTips);
    }

    void bucketOnAnImage()
    {
        selectOnly(addObject(3));
        QVERIFY(window()->doPaintBucket());
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Selection));
        QCOMPARE(GetFramework()->getStringValue("key_selection"), QStringLiteral("bucket"));
        QCOMPARE(window()->currentCursorName(), QStringLiteral("paintbucket"));
        QVERIFY(window()->isPaintBucketActive());
        QTRY_COMPARE(GetFramework()->getToolSettings()->imageSelectParams().value("shape").toString(),
                     QStringLiteral("bucket"));

        // The bar's opacity confirms the bucket colour into the tool settings.
        window()->doUpdateSingleAlpha(90);
        const CPageBgProp fill = GetFramework()->getToolSettings()->fillParam().value<CPageBgProp>();
        QCOMPARE(fill.color(), QColor(255, 0, 0, 90));
        QCOMPARE(fill.fillType(), 1);
    }

    void bucketClickFillsTheRegionInOneStep()
    {
        // A 100 x 60 picture at (50, 20) of the 200 x 100 page: blue left half, white right.
        QImage picture = solidStraight(100, 60, Qt::white);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 50; ++x)
                picture.setPixelColor(x, y, Qt::blue);
        CVDRootObject *image = addObject(3, -1, picture);
        image->setPos(QPointF(50, 20), false);
        selectOnly(image);
        QVERIFY(!page()->getSelectionObject());
        QVERIFY(window()->doPaintBucket());
        QTRY_COMPARE(GetFramework()->getToolSettings()->imageSelectParams().value("shape").toString(),
                     QStringLiteral("bucket"));
        window()->d->m_userRecordMap.insert("bucketparam", QVariantMap{{"color", "#00ff00"}});
        window()->doUpdateSingleAlpha(255);
        QGraphicsView *view = window()->d->m_graphicsView;
        const QPoint at = view->mapFromScene(page()->getPageRect().topLeft() + QPointF(70, 50));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(page()->getSelectionObject());
        const QImage after = image->getImage();
        QCOMPARE(after.pixelColor(20, 30), QColor(Qt::green));
        QCOMPARE(after.pixelColor(80, 30), QColor(Qt::white));
        // One undo step puts the picture back.
        window()->undo();
        QCOMPARE(image->getImage().pixelColor(20, 30), QColor(Qt::blue));
    }

    void colourByPositionClamps()
    {
        QVERIFY(!window()->getColorByPosition(1, 1).isValid());
        QImage shot = solidStraight(200, 100, Qt::white);
        shot.setPixelColor(199, 0, QColor(1, 2, 3, 4));
        window()->setExportGIFImage(shot);
        QCOMPARE(window()->getColorByPosition(300, -2), QColor(1, 2, 3, 4));
    }

    // ---- Colour controller and relays ------------------------------------------------------

    void colourController()
    {
        CColorController controller;
        QSignalSpy hsv(&controller, &CColorController::signalUpdateHsvUI);
        QSignalSpy cmyk(&controller, &CColorController::signalUpdateCmykUI);
        controller.notifyUpdateHsvUI(Qt::white, "picker");
        controller.notifyUpdateHsvUI(Qt::red, "picker");
        QCOMPARE(hsv.at(0), (QVariantList{359.0, 0.0, 1.0, "picker"}));
        QCOMPARE(hsv.at(1), (QVariantList{0.0, 1.0, 1.0, "picker"}));
        controller.notifyUpdateCmykUI(Qt::black, 2.5);
        QCOMPARE(cmyk.at(0), (QVariantList{0.0, 0.0, 0.0, 1.0, 2.5}));
        QVERIFY(!controller.colorFromName("notacolour").isValid());
        QCOMPARE(controller.colorFromHsv(0.5, 1, 1, 1).rgba(), QColor(Qt::cyan).rgba());

        QSignalSpy windowHsv(window(), &CVDMainWindow::notifyUpHsvValue);
        window()->getColorHsvValue(QColor(128, 128, 128), "x");
        QCOMPARE(windowHsv.first().first().toDouble(), -1.0);
    }

    void eyedropperPageData_data()
    {
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::newRow("no position") << QPointF() << QString() << QString();
        QTest::newRow("origin is none") << QPointF(0, 0) << QString() << QString();
        QTest::newRow("general format") << QPointF(12.5, 1234567) << "12.5" << "1.23457e+06";
    }

    void eyedropperPageData()
    {
        QFETCH(QPointF, pos);
        QFETCH(QString, x);
        QFETCH(QString, y);
        const QUrlQuery data(CPadController::suckerPageData("pancolor", pos));
        QCOMPARE(data.queryItemValue("actionKey", QUrl::FullyDecoded), QStringLiteral("pancolor"));
        QCOMPARE(data.queryItemValue("posX", QUrl::FullyDecoded), x);
        QCOMPARE(data.queryItemValue("posY", QUrl::FullyDecoded), y);
        QCOMPARE(data.hasQueryItem("posX"), !x.isEmpty());
    }

    void cuteThemeEmitsOnChangeOnly()
    {
        CPadController pad;
        QSignalSpy changed(&pad, &CPadController::cuteThemeChanged);
        pad.setCuteTheme(true);
        pad.setCuteTheme(true);
        pad.setCuteTheme(false);
        QCOMPARE(changed.size(), 2);
    }

    // ---- Fills -----------------------------------------------------------------------------

    void pagePreviewPreviewCancelRestores()
    {
        CPageBgProp *background = page()->getBackground();
        const QColor before = background->color();
        const int type = background->fillType();
        window()->setFillProperty(true, 1, {{"color", "#ff00ff00"}, {"action", "preview"}});
        QCOMPARE(page()->getBackground()->color(), QColor(Qt::green));
        CPageBgProp *backup = window()->d->m_pageBgProp;
        QVERIFY(backup);
        window()->setFillProperty(true, 1, {{"color", "#ff0000ff"}, {"action", "preview"}});
        QCOMPARE(window()->d->m_pageBgProp, backup);
        window()->setFillProperty(true, 1, {{"color", "#ff0000ff"}, {"action", "cancel"}});
        QCOMPARE(window()->d->m_pageBgProp, nullptr);
        QCOMPARE(page()->getBackground()->color(), before);
        QCOMPARE(page()->getBackground()->fillType(), type);

        // A confirm without a preview applies the fill as one undo step.
        window()->setFillProperty(true, 1, {{"color", "#ffadd8e6"}});
        QCOMPARE(page()->getBackground()->color(), QColor("#add8e6"));
        QVERIFY(page()->getBackground()->isFillEnable());
        QCOMPARE(window()->d->m_pageBgProp, nullptr);
        QCOMPARE(callsContaining("applyPageBackground(true)").size(), 1);
    }

    void colourFillUnderTheSelectionToolGoesToTheSelection()
    {
        CVDRootObject *image = addObject(3);
        selectOnly(image);
        CVDRootObject *selection = GetFramework()->createObject(3, 100, false, page());
        page()->setSelectionObject(selection);
        GetFramework()->setCurrentTool(ToolCode::Selection, true, nullptr);
        QSignalSpy colours(window(), &CVDMainWindow::updateColorInfo);
        window()->setFillProperty(false, 1, {{"color", "#ff336699"}, {"action", "preview"}});
        QCOMPARE(selection->getFillProp().color(), QColor("#336699"));
        QVERIFY(image->getFillProp().color() != QColor("#336699"));
        QCOMPARE(colours.size(), 1);
    }

    void buildColourFill_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("none transparent") << 0 << QVariantMap{{"color", "transparent"}} << true << QColor(Qt::transparent);
        QTest::newRow("none without colour") << 0 << QVariantMap{} << false << QColor(Qt::white);
        QTest::newRow("alpha replaces") << 1 << QVariantMap{{"color", "#ff0000"}, {"alpha", 90}} << true
                                        << QColor(255, 0, 0, 90);
    }

    void buildColourFill()
    {
        QFETCH(int, type);
        QFETCH(QVariantMap, params);
        QFETCH(bool, enabled);
        QFETCH(QColor, colour);
        CPageBgProp prop;
        QVERIFY(window()->buildFillProperty(&prop, type, params));
        QCOMPARE(prop.fillType(), type);
        QCOMPARE(prop.isFillEnable(), enabled);
        QCOMPARE(prop.color(), colour);
        QCOMPARE(prop.alpha(), colour.alpha());
        QVERIFY(!window()->buildFillProperty(&prop, 6, params));
        QCOMPARE(prop.fillType(), 6);
    }

    // ---- Image-select records --------------------------------------------------------------

    void selectRecordsAccumulate()
    {
        QVERIFY(window()->setParamForImageSelect({{"type", "select"}, {"allowance", 40}, {"action", ""}}));
        QVERIFY(window()->setParamForImageSelect({{"type", "select"}, {"soft", 5}, {"action", "cancel"}}));
        const QVariantMap stored = window()->d->m_toolParams.value("selection").toMap();
        QCOMPARE(stored.value("allowance").toInt(), 40);
        QCOMPARE(stored.value("soft").toInt(), 5);
        QCOMPARE(GetFramework()->getToolSettings()->imageSelectParams().value("allowance").toInt(), 40);
    }

    void deleteAndFillNeedAnImage()
    {
        selectOnly(addObject(7));
        window()->showMessageDialog(QString(), QString(), "toast");
        QVERIFY(!window()->setParamForImageSelect({{"type", "select"}, {"action", "fill"}}));
        QCOMPARE(MessageBoxes::lastRaised().buttons, int(CVDMsgBox::ButtonsNone));
        QVERIFY(!window()->setParamForImageSelect({{"type", "select"}, {"action", "delete"}}));
        QCOMPARE(MessageBoxes::lastRaised().text, QStringLiteral("Please select one image"));
        QCOMPARE(MessageBoxes::lastRaised().icon, int(CVDMsgBox::IconWarning));
    }
};

} // namespace

QTEST_MAIN(TestPensWindow)
#include "tst_pens_window.moc"
