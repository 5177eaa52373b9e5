#include "BatchTestSupport.h"
#include "MainWindowFixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The main window's side of batch processing: the picture list, the requests and the boxes.
class TestBatchWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowSession> m_session;
    CVDMainWindow *window() { return m_session->window.get(); }

private slots:
    void initTestCase()
    {
        prepareApplicationFolders();
        m_session = std::make_unique<WindowSession>(true);
    }

    void cleanupTestCase()
    {
        m_session.reset();
        QVERIFY(!CBatchProcess::GetInstance()->host());
    }

    void pictureList()
    {
        QCOMPARE(CBatchProcess::GetInstance()->host(), static_cast<IBatchHost *>(window()));
        QSignalSpy counts(window(), &CVDMainWindow::notifySelectedImages);
        QSignalSpy indices(window(), &CVDMainWindow::notifySelectedImageIndex);
        window()->batchProcessClickImage(QStringLiteral("/p/a.png"), true);
        window()->batchProcessClickImage(QStringLiteral("/p/b.png"), true);
        window()->batchProcessClickImage(QStringLiteral("/p/a.png"), true);
        window()->batchProcessClickImage(QString(), true);
        QCOMPARE(window()->batchImageList(), (QStringList{QStringLiteral("/p/b.png"), QStringLiteral("/p/a.png")}));
        window()->batchProcessClickImage(QStringLiteral("/p/a.png"), false);
        QCOMPARE(window()->batchImageList(), QStringList{QStringLiteral("/p/b.png")});
        QCOMPARE(counts.size(), 4);
        QCOMPARE(counts.last().first().toInt(), 1);
        QCOMPARE(indices.last(), (QVariantList{0, 1}));
        window()->batchProcessClickImage(QStringLiteral("/p/b.png"), false);
        QVERIFY(window()->batchImageList().isEmpty());
    }

    void runReportsThroughTheWindow()
    {
        QTemporaryDir src, dest;
        for (int i = 0; i < 3; ++i)
            window()->batchProcessClickImage(writePicture(src.filePath(QStringLiteral("p%1.png").arg(i)), 6, 4), true);
        QSignalSpy progress(window(), &CVDMainWindow::updatePageMoreProgressBar);
        // The result box is modal: answer it as a person would.
        QStringList boxes;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&boxes] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                boxes << box->metaObject()->className();
                box->close();
            }
        });
        closer.start(20);
        QVERIFY(window()->batchProcess({{QStringLiteral("cmdType"), QStringLiteral("BatchRotate")},
                                        {QStringLiteral("destDir"), dest.path()},
                                        {QStringLiteral("angle"), 90}}));
        RecordingHost::waitIdle();
        QTRY_COMPARE(boxes.size(), 1);
        QCOMPARE(QDir(dest.path()).entryList(QDir::Files).size(), 3);
        QCOMPARE(pictureSize(dest.filePath(QStringLiteral("p0.png"))), QSize(4, 6));
        QTRY_COMPARE(progress.last(), (QVariantList{3.0f, 3}));

        // Cancel and closing the page only ask the run to stop.
        window()->batchProcessForceThreadEnd();
        window()->closeDialog(QStringLiteral("VdPageMoreMain.qml"));
        QVERIFY(!CBatchProcess::GetInstance()->isRunning());
    }
};

QTEST_MAIN(TestBatchWindow)
#include "tst_batchwindow.moc"
