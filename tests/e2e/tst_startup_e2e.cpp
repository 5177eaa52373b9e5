// Start-up against the fake service on the shipped address: the server parameters are
// asked for, the saved token logs the user in, and the settings page's update check
// downloads the offered installer without running it.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "FakeCloudService.h"
#include "PlatformSysInfo.h"
#include "upgradeBusinessImp.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QQuickItem>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

namespace {

constexpr quint16 CloudPort = 8610;
constexpr int Wait = 20000;
const QString SavedToken = QStringLiteral("E2E-SAVED-TOKEN-x81");
const QString ParamRoute = QStringLiteral("/api/v1/common/queryparambyname");

// Started before the application, so that its first requests find it.
FakeCloudService *theFake = nullptr;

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
    {
        QCoreApplication starter(argc, argv);
        if (!fake.start(CloudPort)) {
            qCritical("the shipped cloud address 127.0.0.1:%d is taken", CloudPort);
            return 1;
        }
    }
    theFake = &fake;
    return E2E::run(argc, argv, [] { return new TestStartUpServices; });
}

#include "tst_startup_e2e.moc"
