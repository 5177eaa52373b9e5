// The local-model edition in the running application: the editing page offers the set-up
// page; a folder chosen in the dialog and the download button install the package from
// the fake service; "Experience immediately" opens a new page; Generate in manual mode
// brings the stand-in service's inverted snapshot into the page's history.
#include "AigcE2E.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"
#include "LocalModelFixture.h"

#include "../support/lib/PrivateInstallation.h"

#include "CAITaskScheduler.h"
#include "CLocalModelController.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDMainWindow.h"
#include "FakeCloudService.h"
#include "FileDialogs.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PlatformPaths.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Drives the local-model edition from set-up to a generated picture in one running application.
// Before the application starts, prepare() builds a private installation with the edition on and a
// fake service that hands out the package. The tests then form one chain: a page is opened, the
// package installed into a chosen folder, a new page made from the success screen, and a picture
// generated on it. The fake service and the temporary folder are shared through globals, because
// prepare() creates them and the tests use them later.
constexpr int LocalModelWait = 30000;
// The cast comes before the shift: 100 << 30 is 107374182400 bytes (100 GiB), too large for a
// 32-bit int.
constexpr qint64 PlentyOfSpace = qint64(100) << 30;

std::unique_ptr<FakeCloudService> theFake;
std::unique_ptr<QTemporaryDir> theFolder;

CLocalModelController *local() { return CVDAppInstance::GetInstance()->getLocalModelController(); }
using namespace AigcE2E;


// True means the file was read and written back in full; it does not tell whether the entry was
// found.
bool setLocalEdition(const QString &app)
{
    QFile file(QDir(app).filePath(QStringLiteral("setting/setting.ini")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    // Closed first, because a QFile that is still open cannot be opened again for writing.
    file.close();
    bytes.replace("VorezLocalCheck=false", "VorezLocalCheck=true");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

// Before the application starts: the edition on in a private installation, and the fake
// serving the package link, the package and the web site.
QStringList prepare()
{
    int argc = 1;
    char name[] = "localmodel_e2e";
    char *argv[] = {name, nullptr};
    theFolder = std::make_unique<QTemporaryDir>();
    theFake = std::make_unique<FakeCloudService>();
    {
        // Qt allows one application object at a time, so this one lives just long enough to start
        // the service and is gone before the real one is built. It keeps references to argc and
        // argv, which are therefore declared outside the block.
        QCoreApplication starter(argc, argv);
        if (!theFake->start(CloudPort))
            qCritical("the shipped cloud address 127.0.0.1:%d is taken", CloudPort);
    }
    const QByteArray package = LocalModelFixture::package();
    // The checksum is taken from the same bytes that /model.zip serves, so the two must change
    // together.
    theFake->setReply(QStringLiteral("/api/v4/tool/localmodel/link"),
                      FakeReply::envelope(0, QJsonObject{{"url", "%BASE%/model.zip"},
                                                         {"md5", LocalModelFixture::md5(package)}}));
    FakeReply slow = FakeReply::file(package);
    // Slow enough to show the progress panel.
    slow.delivery = FakeReply::Delivery::Trickle;
    // A twentieth of the package, rounded up past zero: 1000 bytes give pieces of 51, so 20 pieces
    // at 100 ms take about two seconds.
    slow.trickleBytes = package.size() / 20 + 1;
    slow.trickleIntervalMs = 100;
    theFake->setReply(QStringLiteral("/model.zip"), slow);
    theFake->setReply(QStringLiteral("/site"), FakeReply::bytes("site", "text/html"));

    const QString app = theFolder->filePath(QStringLiteral("app"));
    // Cuts the file name off the running program's path: /opt/x/bin/app becomes /opt/x/bin.
    const QString real = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    // The copy has to exist before its settings are edited; the real installation's file is left
    // as it was.
    if (!PrivateInstallation::make(real, app) || !setLocalEdition(app))
        qCritical("no private installation");
    PlatformPaths::setApplicationDirForTesting(app);
    // A fixed answer keeps the install independent of the space on the machine's disk.
    CLocalModelController::setFreeBytesProvider([](const QString &) { return PlentyOfSpace; });
    return {};
}

} // namespace

// Qt Test runs the slots in the order they are declared, and each test starts from the screen the
// one before it left, so they can't be reordered or run singly.
class TestLocalModelE2E : public QObject
{
    Q_OBJECT

private slots:
    // prepare() merely logs a port that is taken; here it becomes a test failure.
    void initTestCase() { QVERIFY2(theFake && theFake->port() == CloudPort, "the fake service did not start"); }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase() { FileDialogs::setAnswerer({}); }

    void theEditingPageOffersSetUp()
    {
        QVERIFY(local());
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(currentPage());
        QVERIFY(E2E::waitForItem(QStringLiteral("openLocalServicePage"), LocalModelWait));
        QVERIFY(E2E::waitForItem(QStringLiteral("openLocalServiceInstall")));
        E2E::shot(QStringLiteral("01-set-up-page"));
    }

    void aChosenFolderInstalls()
    {
        const QString folder = theFolder->filePath(QStringLiteral("models"));
        QDir().mkpath(folder);
        // The answerer stays installed after this test returns, so it holds its own copy of the
        // folder name; cleanupTestCase() removes it.
        FileDialogs::setAnswerer([folder](const FileDialogs::Request &) {
            FileDialogs::Answer answer;
            answer.paths = QStringList{folder};
            return answer;
        });
        QVERIFY(E2E::real::click(QStringLiteral("openLocalServiceChooseFolderInstall")));
        QTRY_COMPARE(local()->getModelPath().value("name").toString(), folder + QLatin1Char('/'));
        E2E::shot(QStringLiteral("02-folder-chosen"));
        // The link came with the editing page.
        QVERIFY(theFake->waitForRequests(QStringLiteral("/api/v4/tool/localmodel/link"), 1, LocalModelWait));
        QVERIFY(E2E::real::click(QStringLiteral("openLocalServiceDownload")));
        // Accepts a finished install too, as the download may end between two polls; the progress
        // picture is then skipped.
        QTRY_VERIFY_WITH_TIMEOUT(local()->getDownloadingModel() || local()->getIsEnviromentReady(), LocalModelWait);
        if (local()->getDownloadingModel())
            E2E::shot(QStringLiteral("03-downloading"));
        QTRY_VERIFY_WITH_TIMEOUT(local()->getIsEnviromentReady(), LocalModelWait);
        QQuickItem *success = E2E::waitForItem(QStringLiteral("openLocalServiceSuccess"), LocalModelWait);
        QVERIFY(success);
        QTRY_VERIFY(success->isVisible());
        QCOMPARE(success->property("text").toString(), QStringLiteral("Successful opening"));
        // On the editing page the model's loading note comes and goes first.
        QTRY_VERIFY_WITH_TIMEOUT(local()->modelIsReady(), LocalModelWait);
        QTRY_VERIFY_WITH_TIMEOUT(!E2E::item(QStringLiteral("localModelLoadingPage")), LocalModelWait);
        E2E::shot(QStringLiteral("04-successful-opening"));
    }

    void experienceOpensANewPage()
    {
        QVERIFY(E2E::real::click(QStringLiteral("openLocalServiceExperience")));
        // A page is already current from the first test, so its size is checked, not just its
        // presence.
        QTRY_VERIFY_WITH_TIMEOUT(currentPage() && currentPage()->getPageSize() == QSizeF(512, 512), LocalModelWait);
        QCOMPARE(currentPage()->getValue(QStringLiteral("pageDpi")).toInt(), 72);
        QTRY_VERIFY_WITH_TIMEOUT(local()->modelIsReady(), LocalModelWait);
        E2E::shot(QStringLiteral("05-new-page"));
    }

    void manualGenerateUsesTheLocalService()
    {
        openBar();
        chooseMode(QStringLiteral("aigcModeManual"));
        QTRY_VERIFY(scheduler()->isInManualMode() && scheduler()->isActive());
        QVERIFY(E2E::real::click(QStringLiteral("aigcPrompt")));
        E2E::real::type(QStringLiteral("a boat"));
        QVERIFY(E2E::real::click(QStringLiteral("aigcGenerate")));
        QTRY_COMPARE_WITH_TIMEOUT(scheduler()->getSuccessTaskHistoryList()->length(), 1, LocalModelWait);
        // The cloud route runs through the same fake, so a request there would show that the
        // picture did not come from the local service.
        QVERIFY(theFake->requestsTo(QStringLiteral("/api/v3/tool/aigc/sd/imggetimgpc")).isEmpty());
        QVERIFY(E2E::real::click(QStringLiteral("aigcHistory")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcHistoryItem0")));
        E2E::shot(QStringLiteral("06-local-picture-in-history"));
    }
};

INKVANE_E2E_CLASS(localmodel_e2e, TestLocalModelE2E, prepare)
#include "tst_localmodel_e2e.moc"
