/*
 * Loads the real batch page in a QQuickView and checks the maps it sends when its controls are
 * used. A recording window object takes the place of the application window: the page calls its
 * invokable methods, the tests read the stored requests and calls, and they emit its signals to
 * play the part of the batch engine. No picture is processed. Each test gets a freshly loaded page
 * and empty records, and a recorded warning fails the test once its page is gone. The window
 * object must outlive the view, since the page refers to it as a context property.
 */
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "Framework.h"
#include "IconImageProvider.h"
#include "PlatformPaths.h"
#include "QuickTestHelpers.h"
#include "TestHelpers.h"

#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using QuickTestHelpers::WarningRecorder;

// Stands in for appMainWindow: records the batch page's calls.
class BatchWindow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString curDirectory READ curDirectory CONSTANT)

public:
    // Requests are kept in order of arrival, so first() and last() in the tests mean the earliest
    // and the latest one.
    QList<QVariantMap> requests;
    QStringList calls;

    // The picture grid beside the function pages: its folder and its filter.
    QString curDirectory() const { return QString(); }
    Q_INVOKABLE void notifyFolderChanged(const QString &, bool) {}
    Q_INVOKABLE void batchProcessImageClear() {}
    Q_INVOKABLE void batchProcessChangeFilter(const QString &) {}
    Q_INVOKABLE void setCurListPosition(double) {}

    // The fixed count of 3 is where the text "Selected File 3 " comes from, and it matches the
    // total carried by the selection signals below.
    Q_INVOKABLE int getTotalImages() const { return 3; }
    // Returning true tells the page that the request was accepted. The map is stored as received,
    // which lets the tests compare whole maps and notice extra keys.
    Q_INVOKABLE bool batchProcess(const QVariantMap &parameters)
    {
        requests << parameters;
        return true;
    }
    Q_INVOKABLE void batchProcessForceThreadEnd() { calls << QStringLiteral("batchProcessForceThreadEnd"); }
    Q_INVOKABLE void closeDialog(const QString &name) { calls << QStringLiteral("closeDialog ") + name; }
    Q_INVOKABLE void getMorePageSelectImage() { emit notifyMorePageSelectImage(0, 3); }
    // The signal counts pictures from zero while the preview request counts from one: after this
    // emits 1, the page asks for curSelectedImageIndex 2. The signal is emitted inside the call,
    // so the page is told before the method returns.
    Q_INVOKABLE void batchProcessWatermarkNextImage() { emit notifySelectedImageIndex(1, 3); }
    Q_INVOKABLE void batchProcessWatermarkPrevImage() { emit notifySelectedImageIndex(0, 3); }
    // Unlike the watermark pair above, the crop pair only records the call and sends no signal
    // back.
    Q_INVOKABLE void batchProcessCropNextImage() { calls << QStringLiteral("cropNext"); }
    Q_INVOKABLE void batchProcessCropPrevImage() { calls << QStringLiteral("cropPrev"); }
    Q_INVOKABLE void showCropPreview(double x, double y, double w, double h, const QString &type)
    {
        calls << QStringLiteral("showCropPreview %1 %2 %3 %4 %5").arg(x).arg(y).arg(w).arg(h).arg(type);
    }
    Q_INVOKABLE bool showDialog(const QString &name, const QString &, bool, int, int, int, int)
    {
        calls << QStringLiteral("showDialog ") + name;
        return true;
    }
    // A constant in place of a name that could vary between runs lets the genpdf and pdf2png rows
    // compare the file name exactly.
    Q_INVOKABLE QString getDefaultFileName() const { return QStringLiteral("20260101_000000"); }
    Q_INVOKABLE QString getCurFolderOfPictures() const { return QString(); }

    // The requests that start a batch, without previews and preset requests.
    QList<QVariantMap> saves() const
    {
        QList<QVariantMap> out;
        for (const QVariantMap &r : requests) {
            if (!r.contains(QStringLiteral("presetType")) && !r.contains(QStringLiteral("subCmd"))
                && r.value(QStringLiteral("cmdType")) != QLatin1String("UpdateImage"))
                out << r;
        }
        return out;
    }
    // The result keeps the order of arrival and may be empty, so a caller that takes first() or
    // last() must know that a match exists.
    QList<QVariantMap> withKey(const QString &key) const
    {
        QList<QVariantMap> out;
        for (const QVariantMap &r : requests) {
            if (r.contains(key))
                out << r;
        }
        return out;
    }

signals:
    // The tests emit these signals to drive the page. QML logs a warning when a Connections
    // handler names a signal its target does not have, and cleanup() fails on recorded warnings,
    // so a signal renamed here needs the same change in the page.
    void updatePageMoreProgressBar(float curValue, int total);
    void notifySelectedImages(int count);
    void notifySelectedImageIndex(int selectedImageIndex, int selectedImages);
    void notifyMorePageSelectImage(int index, int count);
    void callQmlRefeshImg();
    void updatePresetModel(const QString &type, const QStringList &list);
    void notifyPresetSave(const QString &type, const QString &filePath);
    void notifyWatermarkPreset(const QJsonObject &para);
    void notifyCropPreset(const QJsonObject &params);
    void notifyResetImageIndex();
};

// The batch page and its function pages, bound to the window and the settings object.
class TestBatchPages : public QObject
{
    Q_OBJECT

    BatchWindow m_window;
    // Declared after m_window so that it is destroyed first: the loaded page holds the window as a
    // context property and must not outlive it.
    std::unique_ptr<QQuickView> m_view;

    // The content item holds the page and the popups over it.
    QQuickItem *item(const QString &name) { return QuickTestHelpers::findItem(m_view->contentItem(), name); }

    // Sends a real mouse event to the middle of the item, so an item that is covered or disabled
    // does not react as it would to a direct method call. A failed check returns from this helper
    // only; the calling test goes on.
    void click(const QString &name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target && target->isVisible(), qPrintable(name));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QuickTestHelpers::centreOf(target));
    }

    // Builds a new view for each test, so no selection or field text carries over from the test
    // before. The context properties have to be set before setSource(), because bindings are
    // evaluated while the page loads and a name not yet known would be an error there.
    void load()
    {
        m_view = std::make_unique<QQuickView>();
        // The engine takes ownership of the provider, so it is not deleted here.
        m_view->engine()->addImageProvider(QStringLiteral("icon"), new IconImageProvider);
        QQmlContext *context = m_view->rootContext();
        context->setContextProperty("appSetting", CVDAppSetting::GetInstance());
        context->setContextProperty("appTranslator", CVDTranslator::GetInstance());
        context->setContextProperty("appMainWindow", &m_window);
        // A null entry keeps the name defined: QML then sees null, where an unknown name would
        // raise a ReferenceError.
        context->setContextProperty("photoListModel", nullptr);
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        // The function pages keep their room beside the picture grid.
        m_view->resize(1100, 620);
        m_view->setSource(QUrl(QStringLiteral("qrc:///qml/VdPageMoreMain.qml")));
        QCOMPARE(m_view->status(), QQuickView::Ready);
        m_view->show();
        // Mouse events are sent to this window, so the tests must not start before it is on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

private slots:
    void initTestCase()
    {
        // Test mode moves the writable QStandardPaths locations away from the user's own. It has
        // to be on before load() first asks for the settings and translator objects.
        QStandardPaths::setTestModeEnabled(true);
        PlatformPaths::setApplicationDirForTesting(TestHelpers::runtimeDir());
        WarningRecorder::install();
    }

    void init()
    {
        // The records are emptied before the page loads, so warnings and requests caused by
        // loading count as part of the test.
        WarningRecorder::warnings().clear();
        m_window.requests.clear();
        m_window.calls.clear();
        load();
    }

    void cleanup()
    {
        // The view goes first, so that warnings raised while the page is torn down are still in
        // the list checked next.
        m_view.reset();
        QVERIFY2(WarningRecorder::warnings().isEmpty(), qPrintable(WarningRecorder::warnings().join('\n')));
    }

    void cleanupTestCase()
    {
        // By now cleanup() has dropped the last view, so no page refers to the settings and
        // translator objects any more when the application instance and the framework are
        // released.
        WarningRecorder::uninstall();
        CVDAppInstance::ReleaseInstance();
        ReleaseFramework();
    }

    void functionPagesSendTheirMaps_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QVariantMap>("expected");
        // These rows fix the page's defaults and key names. The serial number is text here, which
        // keeps its leading zeros, while the pdf2png row has a plain number.
        QTest::newRow("rename") << "rename"
                                << QVariantMap{{"cmdType", "BatchRename"}, {"destDir", "/tmp/out"}, {"isSourceDir", false},
                                               {"fileName", ""}, {"connector", "_"}, {"serialNum", "001"},
                                               {"idKeepOriName", false}};
        QTest::newRow("rotate") << "rotate"
                                << QVariantMap{{"cmdType", "BatchRotate"}, {"destDir", "/tmp/out"}, {"isSourceDir", false},
                                               {"isOverwrite", false}, {"angle", -180}};
        QTest::newRow("transform") << "transform"
                                   << QVariantMap{{"cmdType", "BatchTransform"}, {"destDir", "/tmp/out"},
                                                  {"isSourceDir", false}, {"fileFormat", "JPG"}, {"quality", 66}};
        // In its initial state the zoom page sends BatchScale_1 with pixel sizes;
        // zoomPercentToSourceFolder() covers BatchScale_0.
        QTest::newRow("zoom") << "zoom"
                              << QVariantMap{{"cmdType", "BatchScale_1"}, {"destDir", "/tmp/out"}, {"isSourceDir", false},
                                             {"isOverwrite", false}, {"width", 1920}, {"height", 1080},
                                             {"keepRatio", false}, {"forceAmplify", false}};
        QVariantMap watermark{{"cmdType", "BatchWatermark"}, {"destDir", "/tmp/out"}, {"isSourceDir", false},
                              {"isOverwrite", false}, {"watermarkText", ""}, {"watermarkPic", ""},
                              {"typeOption", "text"}, {"watermarkType", "explicit"}, {"watermarkPosType", "sudoku"},
                              {"fontSize", 24}, {"textAngle", 0}, {"transparency", 0}, {"hexColor", "#9E9E9E"},
                              {"bFontBold", false}, {"bFontItalic", false}, {"bFontUnderline", false},
                              {"density", 3}, {"waterPicSize", 2}, {"sudokuIndex", 4}};
        // The font list is the machine's: its two keys are checked for presence only.
        watermark.insert("fontFamily", QVariant());
        // An invalid QVariant marks a key whose value differs between machines. The test function
        // looks for this mark and drops the sent value before it compares the maps.
        watermark.insert("fontFamilyIndex", QVariant());
        QTest::newRow("watermark") << "watermark" << watermark;
        // The margin keys are sent even in fixed mode, where fixMode tells the receiver which of
        // the two sets to use.
        QTest::newRow("crop") << "crop"
                              << QVariantMap{{"cmdType", "BatchCrop"}, {"destDir", "/tmp/out"}, {"isSourceDir", false},
                                             {"isOverwrite", false}, {"xpos", 0}, {"ypos", 0}, {"width", 800},
                                             {"height", 600}, {"preUnitType", 0}, {"bLockScale", false},
                                             {"alignType", "center"}, {"fixMode", true}, {"leftMagin", 0},
                                             {"rightMagin", 0}, {"topMagin", 0}, {"bottomMagin", 0}};
        // The key is filename in lower case here but fileName for rename and pdf2png. The map
        // comparison is case-sensitive, so the spelling has to stay as it is.
        QTest::newRow("genpdf") << "genpdf"
                                << QVariantMap{{"cmdType", "BatchGenPDF"}, {"destDir", "/tmp/out"}, {"isSourceDir", false},
                                               {"filename", "20260101_000000"}, {"type", "Original"}, {"hv_type", 0},
                                               {"width", 1280}, {"height", 720}, {"unit", 0}};
        QTest::newRow("pdf2png") << "pdf2png"
                                 << QVariantMap{{"cmdType", "BatchPdf2Png"}, {"destDir", "/tmp/out"}, {"isSourceDir", false},
                                                {"fileName", "20260101_000000"}, {"resolution", 100}, {"serialNum", 0}};
    }

    void functionPagesSendTheirMaps()
    {
        QFETCH(QString, function);
        QFETCH(QVariantMap, expected);
        click(QStringLiteral("moreFunc_") + function);
        // The wait allows the chosen function page to appear some time after the click; the
        // destination field is the sign that it is there.
        QTRY_VERIFY(item(QStringLiteral("moreDestDir")));
        item(QStringLiteral("moreDestDir"))->setProperty("text", QStringLiteral("/tmp/out"));
        QCOMPARE(item(QStringLiteral("moreSelectedCount"))->property("text").toString(), QStringLiteral("Selected File 3 "));
        click(QStringLiteral("moreSaveButton"));
        const QList<QVariantMap> saves = m_window.saves();
        QCOMPARE(saves.size(), 1);
        QVariantMap sent = saves.first();
        // First each expected key must be present, which gives an error naming the missing key.
        // Values marked invalid are then blanked in the sent map too, so the final comparison
        // checks the rest exactly and also rejects keys that were not expected.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QVERIFY2(sent.contains(it.key()), qPrintable(it.key()));
            if (!it.value().isValid())
                sent.insert(it.key(), QVariant());
        }
        QCOMPARE(sent, expected);
    }

    void zoomPercentToSourceFolder()
    {
        click(QStringLiteral("moreFunc_zoom"));
        QQuickItem *unit = item(QStringLiteral("zoomUnit"));
        QVERIFY(unit);
        // The unit index and the command suffix run in opposite directions: index 1 leads to
        // BatchScale_0.
        unit->setProperty("currentIndex", 1);
        // resetSizes runs after the unit has changed and before the two values are set, so
        // whatever it leaves in the fields, the request must carry the 50s written next.
        QMetaObject::invokeMethod(m_view->rootObject()->findChild<QObject *>(QStringLiteral("moreBatchZoom")), "resetSizes");
        item(QStringLiteral("zoomWidth"))->setProperty("value", 50);
        item(QStringLiteral("zoomHeight"))->setProperty("value", 50);
        // Choosing the source folder brings up the overwrite option. In this unit the keep-ratio
        // option is hidden, and the request must then omit keepRatio altogether instead of sending
        // false.
        click(QStringLiteral("moreSourceDir"));
        QVERIFY(!item(QStringLiteral("zoomKeepRatio"))->isVisible());
        QVERIFY(item(QStringLiteral("moreOverwrite"))->isVisible());
        click(QStringLiteral("moreSaveButton"));
        // Counting the raw requests works here because the zoom page sends neither previews nor
        // preset requests.
        QCOMPARE(m_window.requests.size(), 1);
        const QVariantMap map = m_window.requests.first();
        QCOMPARE(map.value("cmdType").toString(), QStringLiteral("BatchScale_0"));
        QCOMPARE(map.value("width").toInt(), 50);
        QCOMPARE(map.value("isSourceDir").toBool(), true);
        QVERIFY(!map.contains("keepRatio"));
    }

    void watermarkPresetsAndPreview()
    {
        click(QStringLiteral("moreFunc_watermark"));
        QTRY_VERIFY(item(QStringLiteral("watermarkText")));
        // Opening the page asks for the preset list before any other preset request; the same map
        // is sent again once a preset has been saved.
        QCOMPARE(m_window.withKey("presetType").first(), (QVariantMap{{"presetType", 5}, {"type", "watermark"}}));
        // The list is built anew on each call, so the QTRY macros see requests that arrive while
        // they wait. last() is used only after a first preview is known to exist.
        auto previews = [this] {
            QList<QVariantMap> out;
            for (const QVariantMap &r : m_window.requests) {
                if (r.value("cmdType") == QLatin1String("UpdateImage"))
                    out << r;
            }
            return out;
        };
        QTRY_VERIFY(!previews().isEmpty());
        QCOMPARE(previews().last().value("previewImageType").toInt(), 0);
        QCOMPARE(previews().last().value("curSelectedImageIndex").toInt(), 1);
        click(QStringLiteral("watermarkNextImage"));
        QTRY_COMPARE(previews().last().value("curSelectedImageIndex").toInt(), 2);

        // Both signals reach the same page, but only the list of its own type may be taken: the
        // box has to show the 2 watermark entries, not the 3 crop entries.
        emit m_window.updatePresetModel("crop", {"Do not use preset", "Other", "More"});
        emit m_window.updatePresetModel("watermark", {"Do not use preset", "Sea"});
        QObject *box = item(QStringLiteral("watermarkPresetBox"));
        QCOMPARE(box->property("count").toInt(), 2);
        // Invoking a signal by name emits it, which stands for the user picking entry 1, "Sea".
        // The page must then ask for the preset by that name.
        QMetaObject::invokeMethod(box, "activated", Q_ARG(int, 1));
        QCOMPARE(m_window.withKey("presetType").last(),
                 (QVariantMap{{"presetType", 4}, {"type", "watermark"}, {"fileName", "Sea"}}));

        // These values differ from the page's defaults, for example tile against sudoku and
        // sudokuIndex 2 against 4. The save further down can therefore only match if the page took
        // them over from the preset.
        emit m_window.notifyWatermarkPreset(QJsonObject{
            {"watermarkText", "Sea mark"}, {"watermarkPic", ""}, {"typeOption", "text"}, {"watermarkPosType", "tile"},
            {"fontSize", 30}, {"textAngle", 45}, {"transparency", 50}, {"hexColor", "#112233"}, {"fontFamilyIndex", 0},
            {"bFontBold", true}, {"bFontItalic", false}, {"bFontUnderline", true}, {"density", 4},
            {"waterPicSize", 1}, {"sudokuIndex", 2}});
        QTRY_COMPARE(previews().last().value("watermarkText").toString(), QStringLiteral("Sea mark"));

        // Saving asks for a name and refuses one that leaves the preset folder.
        click(QStringLiteral("watermarkPresetSave"));
        // The field has to be visible as well as present, since the name popup may exist before it
        // is opened.
        QTRY_VERIFY(item(QStringLiteral("presetNameField")) && item(QStringLiteral("presetNameField"))->isVisible());
        item(QStringLiteral("presetNameField"))->setProperty("text", QStringLiteral("../evil"));
        QVERIFY(!item(QStringLiteral("presetOk"))->isEnabled());
        item(QStringLiteral("presetNameField"))->setProperty("text", QStringLiteral("Sea"));
        click(QStringLiteral("presetOk"));
        // Pressing OK sends only the name. The settings follow later, once the window has answered
        // with a file path.
        QCOMPARE(m_window.withKey("presetType").last(),
                 (QVariantMap{{"presetType", 7}, {"type", "watermark"}, {"fileName", "Sea"}}));

        // The signal is delivered during emit, so an unchanged count right afterwards proves that
        // a path meant for another preset type is ignored.
        const int before = m_window.requests.size();
        emit m_window.notifyPresetSave("crop", "/p/crop/Sea.json");
        QCOMPARE(m_window.requests.size(), before);
        // Now the type matches: the page sends its current settings together with the received
        // path and then asks for the list again, so that request is the last one.
        emit m_window.notifyPresetSave("watermark", "/p/watermark/Sea.json");
        const QVariantMap saved = m_window.withKey("subCmd").last();
        QCOMPARE(saved.value("cmdType").toString(), QStringLiteral("BatchWatermark"));
        QCOMPARE(saved.value("subCmd").toString(), QStringLiteral("savePreset"));
        QCOMPARE(saved.value("filePathName").toString(), QStringLiteral("/p/watermark/Sea.json"));
        QCOMPARE(saved.value("watermarkText").toString(), QStringLiteral("Sea mark"));
        QCOMPARE(saved.value("watermarkPosType").toString(), QStringLiteral("tile"));
        QCOMPARE(saved.value("sudokuIndex").toInt(), 2);
        QCOMPARE(saved.value("transparency").toInt(), 50);
        QCOMPARE(saved.value("bFontUnderline").toBool(), true);
        QCOMPARE(m_window.requests.last(), (QVariantMap{{"presetType", 5}, {"type", "watermark"}}));
    }

    void cropPresetAndPreview()
    {
        click(QStringLiteral("moreFunc_crop"));
        QTRY_VERIFY(item(QStringLiteral("cropWidth")));
        // contains() compares whole maps, so the crop preview request must hold these two keys and
        // nothing else. It names no picture index, unlike the watermark preview.
        QVERIFY(m_window.requests.contains(QVariantMap{{"cmdType", "UpdateImage"}, {"previewImageType", 2}}));
        click(QStringLiteral("cropNextImage"));
        // Moving to the next picture is left to the window; the page only passes the click on.
        QCOMPARE(m_window.calls.last(), QStringLiteral("cropNext"));
        // A preset without the margin mode's keys still loads; inches are sent as pixels.
        emit m_window.notifyCropPreset(QJsonObject{{"xpos", 10}, {"ypos", 20}, {"width", 2}, {"height", 1.5},
                                                   {"preUnitType", 1}, {"bLockScale", false},
                                                   {"alignType", "customize"}});
        item(QStringLiteral("moreDestDir"))->setProperty("text", QStringLiteral("/tmp/out"));
        click(QStringLiteral("moreSaveButton"));
        const QVariantMap sent = m_window.saves().last();
        // An inch counts as 100 pixels: 2 becomes 200 and 1.5 becomes 150. The position is sent as
        // 10, the number in the preset.
        QCOMPARE(sent.value("width").toInt(), 200);
        QCOMPARE(sent.value("height").toInt(), 150);
        QCOMPARE(sent.value("xpos").toInt(), 10);
        QCOMPARE(sent.value("alignType").toString(), QStringLiteral("customize"));
        // The preset has no fixMode key, so the page has to keep its default of true.
        QCOMPARE(sent.value("fixMode").toBool(), true);
    }

    void progressAndCancel()
    {
        QQuickItem *progress = item(QStringLiteral("moreProgress"));
        QVERIFY(!progress->isVisible());
        // The value may be fractional: 1.5 of 3 fills half the bar, while the text shows the whole
        // number 1.
        emit m_window.updatePageMoreProgressBar(1.5f, 3);
        QVERIFY(progress->isVisible());
        QCOMPARE(item(QStringLiteral("moreProgressText"))->property("text").toString(), QStringLiteral("1 / 3"));
        QCOMPARE(item(QStringLiteral("moreProgressBar"))->property("value").toDouble(), 0.5);
        click(QStringLiteral("moreProgressCancel"));
        // Comparing the complete list also shows that loading the page made no recorded call of
        // its own.
        QCOMPARE(m_window.calls, QStringList{QStringLiteral("batchProcessForceThreadEnd")});
        emit m_window.updatePageMoreProgressBar(3, 3);
        QVERIFY(!progress->isVisible());
        // A value below the total brings the display back, so a second run can follow the first on
        // the same page.
        emit m_window.updatePageMoreProgressBar(0, 2);
        QVERIFY(progress->isVisible());
        // Reaching the total hides the display whatever the numbers are. A run that is refused
        // ends with this 1 of 1 and so does not leave the display open.
        emit m_window.updatePageMoreProgressBar(1, 1);
        QVERIFY(!progress->isVisible());

        // The label follows the signal and not the window's getTotalImages(), which still returns
        // 3. The space at the end is part of the text.
        emit m_window.notifySelectedImages(5);
        QCOMPARE(item(QStringLiteral("moreSelectedCount"))->property("text").toString(), QStringLiteral("Selected File 5 "));
        click(QStringLiteral("moreCloseButton"));
        QCOMPARE(m_window.calls.last(), QStringLiteral("closeDialog VdPageMoreMain.qml"));
    }
};

// Both BatchWindow and TestBatchPages are declared in this .cpp, and the moc file included below
// covers the two of them.
QTEST_MAIN(TestBatchPages)
#include "tst_batchpages.moc"
