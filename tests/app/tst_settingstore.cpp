#include "CVDAppSetting.h"
#include "FirstFrameGate.h"
#include "PlatformPaths.h"

#include <QtTest>

// Each case builds its own application folder and user data folder.
class TestSettingStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstRunWritesDefaults();
    void themeForcedDarkWithoutSkinSettings();
    void typedReads_data();
    void typedReads();
    void channelCodeWithoutInstallationFile();
    void channelCodeFromRegistryOnly();
    void jsonToVariantMap_data();
    void jsonToVariantMap();
    void shapeAttributesRoundTrip();
    void userRecordTextSavedAtOnce();
    void unchangedSettingsAreNotRewritten();
    void otherWritesOfSavedKeysAreOverwritten();
    void savesWaitForTheFirstFrame();
    void customDataPathFallsBack();
    void setCustomDataPathNormalisesAndRemovesOld();
    void setCustomDataPathSameFolderKeepsAll();
    void tamperedDocDataPathIsNeverDeleted();
    void headerRule();
    void settingFileBesideSoundFolder();
    void customMaskFolderStaysInside();
    void supportFileFormat_data();
    void supportFileFormat();

private:
    void writeInstallation(const QString &text);
    void writeUser(const QString &text);
    QString userDataPath() const;
    QScopedPointer<QTemporaryDir> m_appDir;
};

void TestSettingStore::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestSettingStore::init()
{
    m_appDir.reset(new QTemporaryDir);
    PlatformPaths::setApplicationDirForTesting(m_appDir->path());
    QDir(userDataPath()).removeRecursively();
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tallbrook", "inkvane").clear();
}

void TestSettingStore::cleanup()
{
    CVDAppSetting::ReleaseInstance();
}

QString TestSettingStore::userDataPath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/inkvane/";
}

void TestSettingStore::writeInstallation(const QString &text)
{
    QDir(m_appDir->path()).mkpath("setting");
    QFile f(m_appDir->filePath("setting/setting.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

void TestSettingStore::writeUser(const QString &text)
{
    QDir().mkpath(userDataPath());
    QFile f(userDataPath() + "config.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

void TestSettingStore::firstRunWritesDefaults()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    const QString path = userDataPath() + "config.ini";
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    {
        QSettings ini(path, QSettings::IniFormat);
        QCOMPARE(ini.value("VDSetting/ShowStartUp").toString(), QString("y"));
        QCOMPARE(ini.value("VDSetting/UndoLimit").toInt(), 50);
        QCOMPARE(ini.value("VDSetting/registerVdtFile").toBool(), true);
    }
    QCOMPARE(s->getRegisterVdtFile(), false);
    s->saveSetting();
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.value("VDSetting/registerVdtFile").toBool(), false);
    QVERIFY(QFileInfo(s->getDocDataPath()).isDir());
    QVERIFY(QFileInfo(s->getTempCachePath(false)).isDir());
}

void TestSettingStore::themeForcedDarkWithoutSkinSettings()
{
    writeInstallation("[VDSetting]\nShowSkinSettings=false\n");
    writeUser("[VDSetting]\ntheme=light\n");
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getTheme(), QString("dark"));
    QSettings ini(userDataPath() + "config.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("VDSetting/theme").toString(), QString("dark"));
    CVDAppSetting::ReleaseInstance();

    writeInstallation("[VDSetting]\nShowSkinSettings=true\n");
    writeUser("[VDSetting]\ntheme=light\n");
    QCOMPARE(CVDAppSetting::GetInstance()->getTheme(), QString("light"));
}

void TestSettingStore::typedReads_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("True") << "True" << QVariant(true);
    QTest::newRow("FALSE") << "FALSE" << QVariant(false);
    QTest::newRow("yes stays text") << "yes" << QVariant(QString("yes"));
}

void TestSettingStore::typedReads()
{
    QFETCH(QString, stored);
    QFETCH(QVariant, expected);
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->setValue("transfer/auto_open", true);
    QCOMPARE(s->value("transfer/auto_open", false), QVariant(true));
    s->setValue("transfer/auto_open", stored);
    const QVariant read = s->value("transfer/auto_open", false);
    QCOMPARE(read.type(), expected.type());
    QCOMPARE(read, expected);
    QCOMPARE(s->value("transfer/missing", 7), QVariant(7));
}

void TestSettingStore::channelCodeWithoutInstallationFile()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tallbrook", "inkvane").setValue("SETTINGS/CHANNELCODE", "123");
    QCOMPARE(CVDAppSetting::GetInstance()->getChannelCode(), QString("000"));
    CVDAppSetting::ReleaseInstance();
    writeInstallation("[VDSetting]\nChannelCode=555\n");
    QCOMPARE(CVDAppSetting::GetInstance()->getChannelCode(), QString("123"));
}

void TestSettingStore::channelCodeFromRegistryOnly()
{
    writeInstallation("[VDSetting]\nChannelCode=555\n");
    QCOMPARE(CVDAppSetting::GetInstance()->getChannelCode(), QString("000"));
}

void TestSettingStore::jsonToVariantMap_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("count");
    QTest::newRow("object") << QByteArray("{\"a\":1,\"b\":\"x\"}") << 2;
    QTest::newRow("array") << QByteArray("[1,2]") << 0;
    QTest::newRow("truncated") << QByteArray("{\"a\":") << 0;
}

void TestSettingStore::jsonToVariantMap()
{
    QFETCH(QByteArray, json);
    QFETCH(int, count);
    QCOMPARE(CVDAppSetting::jsonToVariantMap(json).size(), count);
}

void TestSettingStore::shapeAttributesRoundTrip()
{
    writeUser("[ShapeTool]\nShapeType=3\nShapeAttrs=\"{\\\"fill\\\":\\\"#ff00ff00\\\"}\"\n");
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getShapeAttributes().value("fill").toString(), QString("#ff00ff00"));
    CVDAppSetting::ReleaseInstance();
    QCOMPARE(CVDAppSetting::GetInstance()->getShapeAttributes().value("fill").toString(), QString("#ff00ff00"));
}

void TestSettingStore::userRecordTextSavedAtOnce()
{
    CVDAppSetting::GetInstance()->setUserRecordMap("{\"k\":1}");
    {
        QSettings ini(userDataPath() + "config.ini", QSettings::IniFormat);
        QCOMPARE(ini.value("VDSetting/UserRecord").toString(), QString("{\"k\":1}"));
    }
    CVDAppSetting::ReleaseInstance();
    QCOMPARE(CVDAppSetting::GetInstance()->getUserRecordMap(), QString("{\"k\":1}"));
}

// A start and an exit that change nothing leave the file alone; a change writes it.
void TestSettingStore::unchangedSettingsAreNotRewritten()
{
    const QString path = userDataPath() + "config.ini";
    CVDAppSetting::GetInstance();
    CVDAppSetting::ReleaseInstance();
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->setLanguageIndex(s->getLanguageIndex());
    s->saveSetting();
    CVDAppSetting::ReleaseInstance();
    QCOMPARE(QFileInfo(path).lastModified(), old);

    CVDAppSetting::GetInstance()->setShowStartUp("n");
    QVERIFY(QFileInfo(path).lastModified() != old);
    QCOMPARE(QSettings(path, QSettings::IniFormat).value("VDSetting/ShowStartUp").toString(), QString("n"));
}

// A key of the saved set written by another route does not make the next save skip it.
void TestSettingStore::otherWritesOfSavedKeysAreOverwritten()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->setValue("VDSetting/ShowStartUp", "elsewhere");
    s->saveSetting();
    QCOMPARE(QSettings(userDataPath() + "config.ini", QSettings::IniFormat).value("VDSetting/ShowStartUp").toString(),
             QString("y"));
}

// Before the window's first frame the settings are kept in memory; they are written once
// it is out, with the values of that moment.
void TestSettingStore::savesWaitForTheFirstFrame()
{
    FirstFrameGate *gate = FirstFrameGate::instance();
    gate->arm(60000);
    const auto reopen = qScopeGuard([gate] { gate->open(); });
    const QString path = userDataPath() + "config.ini";
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->setShowStartUp("n");
    s->setLanguageIndex(1);
    QVERIFY(!QFileInfo::exists(path));
    gate->open();
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.value("VDSetting/ShowStartUp").toString(), QString("n"));
    QCOMPARE(ini.value("VDSetting/SelectedLangIndex").toInt(), 1);
}

void TestSettingStore::customDataPathFallsBack()
{
    QTemporaryDir gone;
    const QString missing = gone.path() + "/deleted/";
    writeUser(QString("[VDSetting]\nCustomDataPath=%1\n").arg(missing));
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getCustomDataPath(), userDataPath());
    QCOMPARE(s->getDocDataPath(), userDataPath() + "vddoc/");

    QTemporaryDir existing;
    CVDAppSetting::ReleaseInstance();
    writeUser(QString("[VDSetting]\nCustomDataPath=%1/\n").arg(existing.path()));
    s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getDocDataPath(), existing.path() + "/vddoc/");
    QVERIFY(!QFileInfo::exists(s->getDocDataPath()));

    // Written by hand without the closing slash: the working folder is still inside it.
    CVDAppSetting::ReleaseInstance();
    writeUser(QString("[VDSetting]\nCustomDataPath=%1\n").arg(existing.path()));
    s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getDocDataPath(), existing.path() + "/vddoc/");
}

void TestSettingStore::setCustomDataPathNormalisesAndRemovesOld()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    const QString oldDoc = s->getDocDataPath();
    QFile(oldDoc + "file.txt").open(QIODevice::WriteOnly);
    QTemporaryDir target;
    s->setCustomDataPath(target.path());
    QCOMPARE(s->getCustomDataPath(), target.path() + "/");
    QCOMPARE(s->getDocDataPath(), target.path() + "/vddoc/");
    QVERIFY(QFileInfo(s->getDocDataPath()).isDir());
    QVERIFY(!QFileInfo::exists(oldDoc));
}

void TestSettingStore::setCustomDataPathSameFolderKeepsAll()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    const QString doc = s->getDocDataPath();
    QFile(doc + "keep.txt").open(QIODevice::WriteOnly);
    s->setCustomDataPath(s->getCustomDataPath());
    QVERIFY(QFileInfo::exists(doc + "keep.txt"));
}

void TestSettingStore::tamperedDocDataPathIsNeverDeleted()
{
    QTemporaryDir precious;
    QFile(precious.filePath("photo.jpg")).open(QIODevice::WriteOnly);
    writeUser(QString("[VDSetting]\nDocDataPath=%1/\n").arg(precious.path()));
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getDocDataPath(), userDataPath() + "vddoc/");
    s->removeDocDataPath();
    QVERIFY(QFileInfo::exists(precious.filePath("photo.jpg")));
    QVERIFY(!QFileInfo::exists(userDataPath() + "vddoc/"));
}

void TestSettingStore::headerRule()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getRootPath(true), QUrl::fromLocalFile(m_appDir->path() + "/").toString());
    QVERIFY(s->getRootPath(true).startsWith("file:///"));
    QCOMPARE(s->getQmlImageCachePath(true), s->getQmlImageCachePath(false));
    s->setDownloadPath("/tmp/somewhere");
    QCOMPARE(s->getDownloadPath(), QString("/tmp/somewhere/"));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QCOMPARE(s->getAnroidSdcardPath(), pictures);
}

void TestSettingStore::settingFileBesideSoundFolder()
{
    QTemporaryDir root;
    const QString appDir = root.path() + "/sound/app";
    QDir().mkpath(appDir + "/setting");
    PlatformPaths::setApplicationDirForTesting(appDir);
    QFile f(appDir + "/setting/setting.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[VDSetting]\nEmbeddedApp=true\n");
    f.close();
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getSettingPath(), appDir + "/setting/setting.ini");
    QVERIFY(s->getEmbeddedApp());
}

void TestSettingStore::customMaskFolderStaysInside()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->setAccountNo("a1");
    QVERIFY(s->getCustomMaskObjectPath().isEmpty());
    QDir().mkpath(userDataPath() + "custommask/a1/mask");
    QCOMPARE(s->getCustomMaskObjectPath(), userDataPath() + "custommask/a1/mask/");

    // A reply naming a folder outside the mask tree is never followed there.
    QDir().mkpath(userDataPath() + "elsewhere/mask");
    s->setAccountNo("../elsewhere");
    QVERIFY(s->getCustomMaskObjectPath().isEmpty());
}

void TestSettingStore::supportFileFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("supported");
    QTest::newRow("PNG upper") << "a/B.PNG" << true;
    QTest::newRow("raw cr2") << "x.cr2" << true;
    QTest::newRow("svg") << "x.svg" << true;
    QTest::newRow("txt") << "x.txt" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("piece .jp") << "x.jp" << true;
}

void TestSettingStore::supportFileFormat()
{
    QFETCH(QString, name);
    QFETCH(bool, supported);
    QCOMPARE(CVDAppSetting::GetInstance()->supportFileFormat(name), supported);
}

QTEST_MAIN(TestSettingStore)
#include "tst_settingstore.moc"
