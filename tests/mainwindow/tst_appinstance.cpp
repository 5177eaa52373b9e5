#include "MainWindowFixture.h"

#include "CPlatformAPI.h"
#include "CVDLocalizeManager.h"
#include "CVDTranslator.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

class TestAppInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplicationFolders(); }

    void init() { QDir(userDataPath()).removeRecursively(); }

    void cleanup()
    {
        CVDAppInstance::ReleaseInstance();
        CVDAppSetting::ReleaseInstance();
    }

    void singleton()
    {
        CVDAppInstance *first = CVDAppInstance::GetInstance();
        QCOMPARE(CVDAppInstance::GetInstance(), first);
        CVDAppInstance::ReleaseInstance();
        CVDAppInstance::ReleaseInstance();
        QVERIFY(CVDAppInstance::GetInstance());
    }

    void constructionDoesNotInitialise()
    {
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        QCOMPARE(instance->getPlatformAPI(), nullptr);
        QCOMPARE(instance->appVersion(), QString());
        QCOMPARE(instance->localIPIndex(), -1);
        QVERIFY(!instance->messagePollTimer().isActive());
    }

    void transferSettingsDefaults()
    {
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        QSignalSpy version(instance, &CVDAppInstance::appVersionChanged);
        instance->init();
        QCOMPARE(version.size(), 1);
        QCOMPARE(instance->appVersion(), QStringLiteral("V "));
        QCOMPARE(instance->autoReceive(), 2);
        QCOMPARE(instance->autoOpen(), true);
        QCOMPARE(instance->recentTarget(), QStringList());
        QCOMPARE(instance->property("forMobileDevice").toBool(), false);
        QCOMPARE(instance->getBackEndSource(), QStringLiteral("31"));
        QCOMPARE(instance->currentSendType(), 0);

        const QString path = CVDAppSetting::GetInstance()->getConfigPath();
        CVDAppInstance::ReleaseInstance(); // writes the pending values
        QSettings file(path, QSettings::IniFormat);
        QCOMPARE(file.value("transfer/autoreceive").toInt(), 2);
        QCOMPARE(file.value("transfer/autoopen").toBool(), true);
        // The file later carries the account token: owner only.
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                                   | QFile::WriteOther),
                 QFile::Permissions());
    }

    void storedTransferValues()
    {
        const QString path = CVDAppSetting::GetInstance()->getConfigPath();
        {
            QSettings file(path, QSettings::IniFormat);
            file.setValue("transfer/recenttarget", "a::b:");
            file.setValue("transfer/autoreceive", 0);
            file.setValue("transfer/autoopen", false);
        }
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        QCOMPARE(instance->recentTarget(), (QStringList{"a", "b"}));
        QCOMPARE(instance->autoReceive(), 0);
        QCOMPARE(instance->autoOpen(), false);
    }

    void timersAndServices()
    {
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        QCOMPARE(instance->messageBoxTimer().interval(), 100);
        QVERIFY(instance->messageBoxTimer().isSingleShot());
        QVERIFY(!instance->messageBoxTimer().isActive());
        QCOMPARE(instance->messagePollInterval(), -1);
        QCOMPARE(instance->messagePollTimer().interval(), 600000);
        QVERIFY(instance->messagePollTimer().isActive());

        // The controllers built so far: the platform services object.
        QVERIFY(qobject_cast<CPlatformAPI *>(instance->getPlatformAPI()));
        QVERIFY(instance->transferSettings());
        QVERIFY(QDir(instance->downloadFolder()).exists());

        QCOMPARE(instance->localIPIndex(), instance->localIPList().size() - 1);
        QVERIFY(!instance->localIPList().contains("127.0.0.1"));
    }

    void writesEmitOnlyOnChange()
    {
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        QSignalSpy target(instance, &CVDAppInstance::currentTargetChanged);
        instance->setProperty("currentTarget", "phone");
        instance->setProperty("currentTarget", "phone");
        QCOMPARE(target.size(), 1);
        QSignalSpy open(instance, &CVDAppInstance::autoOpenChanged);
        instance->setProperty("autoOpen", true);
        QCOMPARE(open.size(), 0);
    }

    void translatorGoesLastAndTheEngineLetsGo()
    {
        CVDAppInstance::GetInstance()->init();
        CVDLocalizeManager::GetInstance()->setLocalizeInterface(CVDTranslator::GetInstance());
        CVDAppInstance::ReleaseInstance();
        QCOMPARE(CVDLocalizeManager::GetInstance()->getLocalizeInterface(), nullptr);
    }

    void mainWindowIsKeptUntilCleared()
    {
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        QWidget widget;
        instance->setMainWindow(&widget);
        QCOMPARE(instance->getMainWindow(), &widget);
        instance->setMainWindow(nullptr);
        QCOMPARE(instance->getMainWindow(), nullptr);
    }
};

QTEST_MAIN(TestAppInstance)
#include "tst_appinstance.moc"
