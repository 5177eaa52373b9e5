// Start-up against the fake service on the shipped address: the server parameters are
// asked for, the saved token logs the user in, and the settings page's update check
// downloads the offered installer without running it.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CMainController.h"
#include "CMainControllerConfig.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "FakeCloudService.h"
#include "FakeRelayServer.h"
#include "FileDialogs.h"
#include "PlatformSysInfo.h"
#include "upgradeBusinessImp.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QDir>
#include <QJsonObject>
#include <QQuickItem>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

namespace {

constexpr quint16 CloudPort = 8610;
constexpr quint16 RelayPort = 8612;
constexpr int Wait = 20000;
const QString SavedToken = QStringLiteral("E2E-SAVED-TOKEN-x81");
const QString ParamRoute = QStringLiteral("/api/v1/common/queryparambyname");

// Started before the application, so that its first requests find it.
FakeCloudService *theFake = nullptr;
FakeRelayServer *theRelay = nullptr;

QString nextBuild()
{
    QStringList parts = PlatformSysInfo::appFileVersion().split('.');
    parts[3] = QString::number(parts[3].toLongLong() + 1);
    return parts.join('.');
}

QStringList askedParameters()
{
    QStringList asked;
    for (const FakeRequest &request : theFake->requestsTo(ParamRoute))
        asked << request.queryValue("name") + "/" + request.queryValue("systype");
    asked.sort();
    return asked;
}

} // namespace

class TestStartUpServices : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void savedTokenLogsIn()
    {
        // Windows of tests running beside this one may ask the shipped address too.
        const QStringList expected{"aifunctions/5", "airttimer/3", "messagetimer/5"};
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(expected.begin(), expected.end(),
                                             [](const QString &query) { return askedParameters().contains(query); }),
                                 Wait);
        QVERIFY(theFake->waitForRequests(QStringLiteral("/api/v1/pc/getUserInfo"), 1, Wait));
        QCOMPARE(theFake->requestsTo(QStringLiteral("/api/v1/pc/getUserInfo")).first().queryValue("token"), SavedToken);
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        QTRY_VERIFY_WITH_TIMEOUT(setting->getUserLogon(), Wait);
        QCOMPARE(setting->getUserName(), QStringLiteral("Fake User"));
        QVERIFY(!E2E::logText().contains(SavedToken));
    }

    void checkForUpdatesDownloadsTheInstaller()
    {
        theFake->setReply(QStringLiteral("/upgradePackage/upgrade"),
                          FakeReply::envelope(0, QJsonObject{{"versionNum", nextBuild()},
                                                             {"versionMsg", "fixes"},
                                                             {"url", "%BASE%/upgrade/inkvane-setup.run"}}));
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        // The settings page is modal: a person's clicks.
        QVERIFY(E2E::real::click(QStringLiteral("headerSettings")));
        QVERIFY(E2E::waitForItem(QStringLiteral("setupCheckUpdates")));
        QVERIFY(E2E::real::click(QStringLiteral("setupCheckUpdates")));
        QTRY_VERIFY_WITH_TIMEOUT(
            E2E::item(QStringLiteral("setupUpdateStatus"))->property("text").toString().contains(nextBuild()), Wait);
        const QString installer = upgradeBusinessImp::upgradeFolder() + QStringLiteral("inkvane-setup.run");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(installer).size() > 0, Wait);
        E2E::shot(QStringLiteral("01-update-found"));
        // Downloaded, never started: it is not even executable.
        QVERIFY(!QFileInfo(installer).isExecutable());
        // Still answering: the page closes on a click.
        QVERIFY(E2E::real::click(QStringLiteral("setupClose")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("setupCheckUpdates")));
    }

    // ---- Phone transfer --------------------------------------------------------------------

    void phoneTransferBothWays()
    {
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        CMainController *app = instance->getMainController();
        QVERIFY(app);
        // The saved token's login, then the account request that follows a login.
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        QTRY_VERIFY_WITH_TIMEOUT(setting->getUserLogon(), Wait);
        if (!app->isLoggedIn())
            app->getUserInfo(setting->getUserToken());
        QTRY_VERIFY_WITH_TIMEOUT(instance->userIMLogined(), Wait);
        // Direct links of this run stay on loopback.
        app->setLocalAddress(QStringLiteral("127.0.0.1"), 0);
        QTRY_VERIFY(app->directLinkPort() != 0);
        const QString account = app->userName();

        // The peer: a second account's controller in this process, on the same relay.
        QTemporaryDir peerFolder;
        CMainControllerConfig config;
        config.uploadUrl = theFake->baseUrl() + QStringLiteral("/api/v1/upload");
        config.relayHost = QStringLiteral("127.0.0.1");
        config.relayPort = RelayPort;
        config.localAddress = QStringLiteral("127.0.0.1");
        config.dataFolder = peerFolder.filePath(QStringLiteral("data/"));
        CMainController peer(config);
        QSignalSpy peerRegistered(&peer, &CMainController::userRegister);
        peer.onGetUserInfo(0, QJsonObject{{"account", "phonepeer"}});
        QTRY_VERIFY_WITH_TIMEOUT(!peerRegistered.isEmpty() && peerRegistered.last().at(0).toBool(), Wait);
        connect(&peer, &CMainController::fileSendRequest, &peer,
                [&peer](const QString &guid, const QString &from, const QString &file, int, const QString &,
                        const QString &url, bool p2p) {
                    if (peer.acceptFile(guid, from, true, p2p, file) && !p2p)
                        peer.downloadFile(guid, from, url, file);
                });

        if (!E2E::window()->getCurrentCanvasView() || !E2E::window()->getCurrentCanvasView()->isVisible()) {
            QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
            QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
            QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        }
        instance->setAutoOpen(false);
        QVERIFY(E2E::real::click(QStringLiteral("headerPhone")));
        QVERIFY(E2E::waitForItem(QStringLiteral("phoneRelayState")));
        QTRY_VERIFY(E2E::item(QStringLiteral("phoneRelayState"))->property("text").toString().contains("Registered"));
        QVERIFY(!E2E::item(QStringLiteral("qrcodePanel"))->property("codeText").toString().isEmpty());

        // The peer offers a picture: it is taken by the automatic receive mode.
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(30, 140, 220));
        const QString offered = peerFolder.filePath(QStringLiteral("beach.png"));
        QVERIFY(picture.save(offered));
        QSignalSpy received(instance, &CVDAppInstance::downloadFinish);
        QString guid;
        QVERIFY(peer.sendFile(account, QStringLiteral("beach.png"), offered, QStringLiteral("Image file"), {}, 0, guid));
        QTRY_VERIFY_WITH_TIMEOUT(!received.isEmpty(), Wait);
        const QString arrived = instance->getDownloadPath() + QStringLiteral("phonepeer/beach.png");
        QCOMPARE(received.first().at(2).toString(), arrived);
        QVERIFY(E2E::waitForItem(QStringLiteral("phoneTransferFile0")));
        QCOMPARE(E2E::item(QStringLiteral("phoneTransferFile0"))->property("text").toString(),
                 QStringLiteral("beach.png"));
        QTRY_COMPARE(E2E::item(QStringLiteral("phoneTransferPercent0"))->property("text").toString(),
                     QStringLiteral("100%"));
        QCOMPARE(QImage(arrived), QImage(offered));
        E2E::shot(QStringLiteral("02-phone-received"));

        // "Send picture…" for the peer's account.
        QImage sent(40, 40, QImage::Format_RGB32);
        sent.fill(QColor(240, 180, 20));
        const QString chosen = peerFolder.filePath(QStringLiteral("sunset.png"));
        QVERIFY(sent.save(chosen));
        FileDialogs::setAnswerer([chosen](const FileDialogs::Request &) { return FileDialogs::Answer{{chosen}, {}}; });
        QSignalSpy peerReceived(&peer, &CMainController::downloadFinish);
        E2E::item(QStringLiteral("phoneTarget"))->setProperty("editText", QStringLiteral("phonepeer"));
        QVERIFY(E2E::real::click(QStringLiteral("phoneSendPicture")));
        QTRY_VERIFY_WITH_TIMEOUT(!peerReceived.isEmpty(), Wait);
        FileDialogs::setAnswerer({});
        QVERIFY(peerReceived.first().at(1).toBool());
        QFile original(chosen);
        QFile copy(peerReceived.first().at(2).toString());
        QVERIFY(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), original.readAll());
        QTRY_COMPARE(E2E::item(QStringLiteral("phoneTransferPercent0"))->property("text").toString(),
                     QStringLiteral("100%"));
        QTRY_VERIFY(E2E::item(QStringLiteral("phoneSendNotice"))->property("text").toString() != QString());
        E2E::shot(QStringLiteral("03-phone-sent"));
        QVERIFY(E2E::real::click(QStringLiteral("phoneTransferClose")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("phoneRelayState")));
    }
};

int main(int argc, char **argv)
{
    // The token of an earlier login, as the settings keep it.
    const QString dataFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/inkvane/");
    QDir().mkpath(dataFolder);
    {
        QSettings config(dataFolder + QStringLiteral("config.ini"), QSettings::IniFormat);
        config.setValue(QStringLiteral("VDSetting/UserToken"), SavedToken);
        config.setValue(QStringLiteral("VDSetting/AutoLogin"), QStringLiteral("y"));
    }
    // The service's thread needs an application object to start its loop; the run below
    // makes the real one.
    FakeCloudService fake;
    FakeRelayServer relay;
    {
        QCoreApplication starter(argc, argv);
        if (!fake.start(CloudPort)) {
            qCritical("the shipped cloud address 127.0.0.1:%d is taken", CloudPort);
            return 1;
        }
        if (!relay.start(RelayPort)) {
            qCritical("the shipped relay address 127.0.0.1:%d is taken", RelayPort);
            return 1;
        }
    }
    theFake = &fake;
    theRelay = &relay;
    return E2E::run(argc, argv, [] { return new TestStartUpServices; });
}

#include "tst_startup_e2e.moc"
