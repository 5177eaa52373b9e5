// Where a file picked for a purpose goes, by its scene, over a window that records what
// it is asked; and that a pick reported from another thread acts on the GUI thread.
#include "MainWindowFixture.h"
#include "MainWindowPanelHost.h"

#include "CPadController.h"
#include "CVdCallback.h"
#include "IFramework.h"
#include "PickedFileDispatch.h"

#include <QThread>
#include <QtTest>

namespace {

// Records the operations a picked file is sent to, and on which thread.
class PickedWindow : public InspectableWindow
{
public:
    // These two are signals, not virtual methods, so lambdas record them. The window is both
    // sender and context, so an emission on its own thread is recorded at once and keeps its place
    // among the overridden calls.
    PickedWindow()
    {
        connect(this, &CVDMainWindow::settingPageChanged, this, [this](const QString &d) { record("settingPageChanged(" + d + ")"); });
        connect(this, &CVDMainWindow::notifyOpenFileForAddPic, this,
                [this](const QString &p, const QString &s) { record("notifyOpenFileForAddPic(" + p + "," + s + ")"); });
    }
    // One text per operation, in call order. Tests compare the whole list, so an extra or
    // misplaced call fails just as a missing one does.
    QStringList calls;
    // Entry i is the thread that made calls[i]. The pointers are only compared, not followed, so a
    // thread that has ended does no harm here.
    QList<QThread *> threads;
    // The answer closeDocumentThen gives. False stands for a refused close: the continuation is
    // not run. init() does not reset it.
    bool closeAnswer = true;

    void record(const QString &call)
    {
        calls << call;
        threads << QThread::currentThread();
    }
    // Nothing is really closed. The close is recorded before the continuation runs, so an
    // operation made by the continuation comes after it in the list. The bool goes through arg()
    // as a number: toHome is written 1 or 0.
    bool closeDocumentThen(int index, bool toHome, std::function<void()> after) override
    {
        record(QStringLiteral("closeDocument(%1,%2)").arg(index).arg(toHome));
        if (closeAnswer && after)
            after();
        return closeAnswer;
    }
    // Only the path and appType are recorded; a change in the flags or the number passes unnoticed
    // by these tests.
    void openDocument(const QString &path, bool, bool, bool, int, const QString &appType, const QString &) override
    {
        record("openDocument(" + path + "," + appType + ")");
    }
    bool doLoadImage(const QString &path, const QString &type, const QString &base) override
    {
        record("doLoadImage(" + path + "," + type + "," + base + ")");
        return true;
    }
    // Of the parameters only "image" is recorded. Unlike toHome above, isPage is written as a
    // word.
    void setFillProperty(bool isPage, int kind, const QVariantMap &params) override
    {
        record(QStringLiteral("setFillProperty(%1,%2,%3)")
                   .arg(isPage ? "true" : "false")
                   .arg(kind)
                   .arg(params.value("image").toString()));
    }
    void notifyPickedIccProfile(const QString &path, const QString &scene) override
    {
        record("notifyPickedIccProfile(" + path + "," + scene + ")");
    }
    void replaceObjectImage(const QString &path) override { record("replaceObjectImage(" + path + ")"); }
};

const QString Picked = QStringLiteral("/home/u/pics/a.png");

class TestPickedDispatch : public QObject
{
    Q_OBJECT

    std::unique_ptr<BasicWindowSession<PickedWindow>> m_session;
    // The framework is given this member's address, so it has to be unregistered before the test
    // object goes.
    CVdCallback m_factory;
    // Borrowed from the session: valid from initTestCase until cleanupTestCase resets it.
    PickedWindow *window() const { return m_session->window.get(); }

private slots:
    void initTestCase()
    {
        prepareApplicationFolders();
        registerQmlTypes();
        m_session = std::make_unique<BasicWindowSession<PickedWindow>>(true);
        GetFramework()->setCallback(&m_factory);
        window()->resize(1280, 800);
    }

    void cleanupTestCase()
    {
        // Unregister first, while both the window and the factory still exist; the framework then
        // holds no pointer to m_factory once this object is destroyed.
        GetFramework()->setCallback(nullptr);
        m_session.reset();
    }

    // Qt Test runs this before each data row too, so the lists hold one dispatch only.
    void init() { window()->calls.clear(); window()->threads.clear(); }

    void scenesWithoutDocuments_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("camera profile") << "IccProfileForCamera" << "" << "/p/cam.icc"
                                        << QStringList{"notifyPickedIccProfile(/p/cam.icc,IccProfileForCamera)"};
        QTest::newRow("picture to add") << "addPicture" << "" << Picked << QStringList{"doLoadImage(" + Picked + ",image,)"};
        // The path arrives as the appType as well. With no document open there is no closeDocument
        // entry ahead of it, unlike the same scene in the test below.
        QTest::newRow("RAW to add, nothing open") << "addPicture" << "" << "/p/shot.cr2"
                                                  << QStringList{"openDocument(/p/shot.cr2,/p/shot.cr2)"};
        QTest::newRow("unknown scene") << "somethingNew" << "" << Picked
                                       << QStringList{"openDocument(" + Picked + ",somethingNew)"};
        QTest::newRow("camera photo") << "" << "" << Picked << QStringList{"openDocument(" + Picked + ",)"};
        // The fill text selects the kind: local_picture gives 3, online gives 4. The scene selects
        // the first argument: imgbgfill gives false, canvasfill gives true.
        QTest::newRow("local picture fill") << "imgbgfill" << "local_picture" << Picked
                                            << QStringList{"setFillProperty(false,3," + Picked + ")"};
        QTest::newRow("other fill") << "imgbgfill" << "online" << Picked
                                    << QStringList{"setFillProperty(false,4," + Picked + ")"};
        QTest::newRow("page fill") << "canvasfill" << "local_picture" << Picked
                                   << QStringList{"setFillProperty(true,3," + Picked + ")"};
        QTest::newRow("replace") << "replaceByCapturePhoto" << "" << Picked << QStringList{"replaceObjectImage(" + Picked + ")"};
        // The empty list says that none of the recorded operations may be called for this scene.
        QTest::newRow("image pen") << "imagePen" << "" << Picked << QStringList();
        QTest::newRow("puzzle fill") << "puzzleFill" << "" << Picked
                                     << QStringList{"notifyOpenFileForAddPic(" + Picked + ",puzzleFill)"};
        // The path is one value of the page string: encoded, so it cannot add keys.
        QTest::newRow("discussion picture") << "discssTextInput" << "" << "/p/a b&x=1.png"
                                            << QStringList{"settingPageChanged(pageName=./pad/community/VdDiscussTextInput.qml"
                                                           "&imageFilePath=%2Fp%2Fa%20b%26x%3D1.png)"};
    }

    void scenesWithoutDocuments()
    {
        QFETCH(QString, scene);
        QFETCH(QString, fill);
        QFETCH(QString, path);
        QFETCH(QStringList, calls);
        // The rows hold only with nothing open; with a document open, the RAW and unknown scenes
        // would record a close first.
        QVERIFY(!GetFramework()->getCurrentDocument());
        PickedFileDispatch::dispatch(MainWindowPanelHost::of(window()), scene, fill, path);
        QCOMPARE(window()->calls, calls);
    }

    void scenesCloseTheOpenDocumentFirst_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("calls");
        // Index 1 is the second of the two documents. The RAW file closes with toHome set, the
        // unknown scene without it.
        QTest::newRow("RAW to add") << "addPicture" << "/p/shot.cr2" << true
                                    << QStringList{"closeDocument(1,1)", "openDocument(/p/shot.cr2,/p/shot.cr2)"};
        QTest::newRow("unknown scene")
            << "somethingNew" << Picked << true
            << QStringList{"closeDocument(1,0)", "openDocument(" + Picked + ",somethingNew)"};
        // A refused close must end the matter: no openDocument follows.
        QTest::newRow("close refused") << "somethingNew" << Picked << false << QStringList{"closeDocument(1,0)"};
        // A PNG is added to the document in view, so nothing is closed.
        QTest::newRow("PNG to add") << "addPicture" << Picked << true << QStringList{"doLoadImage(" + Picked + ",image,)"};
    }

    void scenesCloseTheOpenDocumentFirst()
    {
        QFETCH(QString, scene);
        QFETCH(QString, path);
        QFETCH(bool, closes);
        QFETCH(QStringList, calls);
        window()->setDocInfo({{"docWidth", 200}, {"docHeight", 100}, {"docRatio", 72}, {"docBgColor", "white"}});
        // The second, in view, is the one closed; the first is never touched.
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        QVERIFY(GetFramework()->getCurrentDocument());
        // Drop whatever creating the documents recorded, so that the list starts at the dispatch.
        window()->calls.clear();
        window()->closeAnswer = closes;
        PickedFileDispatch::dispatch(MainWindowPanelHost::of(window()), scene, QString(), path);
        QCOMPARE(window()->calls, calls);
        // The "close refused" row leaves this false, and later rows need a close that succeeds.
        window()->closeAnswer = true;
        // The qualified calls bypass the recording override and really close the documents. The
        // higher index goes first, because closing 0 first would move the other document down to
        // 0.
        window()->CVDMainWindow::closeDocumentThen(1, false, {});
        window()->CVDMainWindow::closeDocumentThen(0, false, {});
    }

    void aPickFromAnotherThreadRunsOnTheGuiThread()
    {
        CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
        QVERIFY(pad);
        std::unique_ptr<QThread> worker(QThread::create([pad] {
            QString scene = QStringLiteral("add");
            QString path = Picked;
            // Called on the worker. The scene "add" is expected to end in the same doLoadImage
            // call as "addPicture" does above.
            pad->documentPickerResultSlot(scene, QString(), path);
            // The texts may go at once: the call holds its own copies.
            scene.fill(QLatin1Char('x'));
            path.clear();
        }));
        worker->start();
        // The GUI thread handles no events while it waits, so a slot that blocked until the GUI
        // thread had acted would run into the five seconds and fail here.
        QVERIFY(worker->wait(5000));
        // QTRY_COMPARE runs the event loop between its tries, which lets the queued call arrive.
        QTRY_COMPARE(window()->calls, QStringList{"doLoadImage(" + Picked + ",image,)"});
        // Exactly one entry, so the pick acted once, and on the thread running this test.
        QCOMPARE(window()->threads, QList<QThread *>{QThread::currentThread()});
    }
};

} // namespace

QTEST_MAIN(TestPickedDispatch)
#include "tst_pickeddispatch.moc"
