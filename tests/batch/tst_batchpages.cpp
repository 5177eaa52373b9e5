#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "Framework.h"
#include "IconImageProvider.h"
#include "PlatformPaths.h"
#include "QuickTestHelpers.h"
#include "TestHelpers.h"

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

public:
    QList<QVariantMap> requests;
    QStringList calls;

    Q_INVOKABLE int getTotalImages() const { return 3; }
    Q_INVOKABLE bool batchProcess(const QVariantMap &parameters)
    {
        requests << parameters;
        return true;
    }
    Q_INVOKABLE void batchProcessForceThreadEnd() { calls << QStringLiteral("batchProcessForceThreadEnd"); }
    Q_INVOKABLE void closeDialog(const QString &name) { calls << QStringLiteral("closeDialog ") + name; }

signals:
    void updatePageMoreProgressBar(float curValue, int total);
    void notifySelectedImages(int count);
};

// The batch page and its function pages, bound to the window and the settings object.
class TestBatchPages : public QObject
{
    Q_OBJECT

    BatchWindow m_window;
    std::unique_ptr<QQuickView> m_view;

    QQuickItem *item(const QString &name) { return QuickTestHelpers::findItem(m_view->rootObject(), name); }

    void click(const QString &name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target && target->isVisible(), qPrintable(name));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QuickTestHelpers::centreOf(target));
    }

    void load()
    {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImageProvider(QStringLiteral("icon"), new IconImageProvider);
        QQmlContext *context = m_view->rootContext();
        context->setContextProperty("appSetting", CVDAppSetting::GetInstance());
        context->setContextProperty("appTranslator", CVDTranslator::GetInstance());
        context->setContextProperty("appMainWindow", &m_window);
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(820, 620);
        m_view->setSource(QUrl(QStringLiteral("qrc:///qml/VdPageMoreMain.qml")));
        QCOMPARE(m_view->status(), QQuickView::Ready);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        PlatformPaths::setApplicationDirForTesting(TestHelpers::runtimeDir());
        WarningRecorder::install();
    }

    void init()
    {
        WarningRecorder::warnings().clear();
        m_window.requests.clear();
        m_window.calls.clear();
        load();
    }

    void cleanup()
    {
        m_view.reset();
        QVERIFY2(WarningRecorder::warnings().isEmpty(), qPrintable(WarningRecorder::warnings().join('\n')));
    }

    void cleanupTestCase()
    {
        WarningRecorder::uninstall();
        CVDAppInstance::ReleaseInstance();
        ReleaseFramework();
    }

    void functionPagesSendTheirMaps_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QVariantMap>("expected");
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
        QTest::newRow("zoom") << "zoom"
                              << QVariantMap{{"cmdType", "BatchScale_1"}, {"destDir", "/tmp/out"}, {"isSourceDir", false},
                                             {"isOverwrite", false}, {"width", 1920}, {"height", 1080},
                                             {"keepRatio", false}, {"forceAmplify", false}};
    }

    void functionPagesSendTheirMaps()
    {
        QFETCH(QString, function);
        QFETCH(QVariantMap, expected);
        click(QStringLiteral("moreFunc_") + function);
        QTRY_VERIFY(item(QStringLiteral("moreDestDir")));
        item(QStringLiteral("moreDestDir"))->setProperty("text", QStringLiteral("/tmp/out"));
        QCOMPARE(item(QStringLiteral("moreSelectedCount"))->property("text").toString(), QStringLiteral("Selected File 3 "));
        click(QStringLiteral("moreSaveButton"));
        QCOMPARE(m_window.requests.size(), 1);
        QCOMPARE(m_window.requests.first(), expected);
    }

    void zoomPercentToSourceFolder()
    {
        click(QStringLiteral("moreFunc_zoom"));
        QQuickItem *unit = item(QStringLiteral("zoomUnit"));
        QVERIFY(unit);
        unit->setProperty("currentIndex", 1);
        QMetaObject::invokeMethod(m_view->rootObject()->findChild<QObject *>(QStringLiteral("moreBatchZoom")), "resetSizes");
        item(QStringLiteral("zoomWidth"))->setProperty("value", 50);
        item(QStringLiteral("zoomHeight"))->setProperty("value", 50);
        click(QStringLiteral("moreSourceDir"));
        QVERIFY(!item(QStringLiteral("zoomKeepRatio"))->isVisible());
        QVERIFY(item(QStringLiteral("moreOverwrite"))->isVisible());
        click(QStringLiteral("moreSaveButton"));
        QCOMPARE(m_window.requests.size(), 1);
        const QVariantMap map = m_window.requests.first();
        QCOMPARE(map.value("cmdType").toString(), QStringLiteral("BatchScale_0"));
        QCOMPARE(map.value("width").toInt(), 50);
        QCOMPARE(map.value("isSourceDir").toBool(), true);
        QVERIFY(!map.contains("keepRatio"));
    }

    void progressAndCancel()
    {
        QQuickItem *progress = item(QStringLiteral("moreProgress"));
        QVERIFY(!progress->isVisible());
        emit m_window.updatePageMoreProgressBar(1.5f, 3);
        QVERIFY(progress->isVisible());
        QCOMPARE(item(QStringLiteral("moreProgressText"))->property("text").toString(), QStringLiteral("1 / 3"));
        QCOMPARE(item(QStringLiteral("moreProgressBar"))->property("value").toDouble(), 0.5);
        click(QStringLiteral("moreProgressCancel"));
        QCOMPARE(m_window.calls, QStringList{QStringLiteral("batchProcessForceThreadEnd")});
        emit m_window.updatePageMoreProgressBar(3, 3);
        QVERIFY(!progress->isVisible());
        emit m_window.updatePageMoreProgressBar(0, 2);
        QVERIFY(progress->isVisible());
        emit m_window.updatePageMoreProgressBar(1, 1);
        QVERIFY(!progress->isVisible());

        emit m_window.notifySelectedImages(5);
        QCOMPARE(item(QStringLiteral("moreSelectedCount"))->property("text").toString(), QStringLiteral("Selected File 5 "));
        click(QStringLiteral("moreCloseButton"));
        QCOMPARE(m_window.calls.last(), QStringLiteral("closeDialog VdPageMoreMain.qml"));
    }
};

QTEST_MAIN(TestBatchPages)
#include "tst_batchpages.moc"
