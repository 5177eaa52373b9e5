/*
 * Checks how the application keeps its settings and data folders: defaults, typed values, saving,
 * the choice and cleaning of folders, and the repair and update of INI files. The settings object
 * is a singleton that reads its files when it is created, so a case writes its INI text before
 * GetInstance and calls ReleaseInstance to act out a restart. init gives each case and row a new
 * application folder and an empty user folder, and cleanup drops the instance. Some later cases
 * call SettingsFile or PlatformPaths directly, and one needs root to give folders to another user.
 */
#include "CVDAppSetting.h"
#include "FirstFrameGate.h"
#include "FileSizeLimit.h"
#include "Log.h"
#include "PlatformPaths.h"
#include "SettingsFile.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QtTest>

#include <iterator>

#include <unistd.h>

namespace {
// The failure is told once a run: the first row hears it, the later ones do not.
bool SettingsFileToldBefore = false;
}

// Each case builds its own application folder and user data folder.
class TestSettingStore : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these three by name: initTestCase runs once, init and cleanup run around each
    // test and each of its data rows.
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
    void workingFolderLosesOnlyEmptySessions_data();
    void workingFolderLosesOnlyEmptySessions();
    void linkedWorkingFolderIsLeftAlone_data();
    void linkedWorkingFolderIsLeftAlone();
    void fullDiskKeepsTheSettingsFile_data();
    void fullDiskKeepsTheSettingsFile();
    void damagedLineIsLeftOut_data();
    void damagedLineIsLeftOut();
    void updateJudgesTheFileItWrote_data();
    void updateJudgesTheFileItWrote();
    void dataFolderOfAnotherUserIsRefused_data();
    void dataFolderOfAnotherUserIsRefused();
    void headerRule();
    void settingFileBesideSoundFolder();
    void customMaskFolderStaysInside();
    void supportFileFormat_data();
    void supportFileFormat();

private:
    void writeInstallation(const QString &text);
    void writeUser(const QString &text);
    QString userDataPath() const;
    // Owns the application folder of the current case; the reset in init deletes the folder of the
    // case before.
    QScopedPointer<QTemporaryDir> m_appDir;
};

void TestSettingStore::initTestCase()
{
    // Sends the generic data and config locations to folders meant for tests, so that init empties
    // those and not the data of the person running them. It has to run before userDataPath is
    // first used.
    QStandardPaths::setTestModeEnabled(true);
}

void TestSettingStore::init()
{
    m_appDir.reset(new QTemporaryDir);
    // Set before any GetInstance, since the installation's settings are looked for below this
    // folder.
    PlatformPaths::setApplicationDirForTesting(m_appDir->path());
    // With no config.ini left, a case starts as a first run unless it writes a file itself.
    QDir(userDataPath()).removeRecursively();
    // The channel code is stored here by channelCodeWithoutInstallationFile. Left in place, it
    // would turn the "000" that channelCodeFromRegistryOnly expects into "123".
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tallbrook", "inkvane").clear();
}

void TestSettingStore::cleanup()
{
    // Runs after failed cases too, so the next one does not meet an instance that still holds this
    // one's settings.
    CVDAppSetting::ReleaseInstance();
}

// Ends in a slash; the cases append file and folder names to it directly.
QString TestSettingStore::userDataPath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/inkvane/";
}

// Works only before GetInstance, as a living instance has already read the installation file. A
// failed open leaves this helper, not the calling test.
void TestSettingStore::writeInstallation(const QString &text)
{
    QDir(m_appDir->path()).mkpath("setting");
    QFile f(m_appDir->filePath("setting/setting.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// Replaces the whole config.ini, so the text must hold each line that a case counts on.
void TestSettingStore::writeUser(const QString &text)
{
    QDir().mkpath(userDataPath());
    QFile f(userDataPath() + "config.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

void TestSettingStore::firstRunWritesDefaults()
{
    // Creating the instance is enough to write the file; no save has been called yet.
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    const QString path = userDataPath() + "config.ini";
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    {
        // The scope ends this reader before saveSetting writes, so that the reader below starts
        // with the new content.
        QSettings ini(path, QSettings::IniFormat);
        QCOMPARE(ini.value("VDSetting/ShowStartUp").toString(), QString("y"));
        QCOMPARE(ini.value("VDSetting/UndoLimit").toInt(), 50);
        QCOMPARE(ini.value("VDSetting/registerVdtFile").toBool(), true);
    }
    // The first file says true while the object already answers false. The save below brings the
    // file into line with the object.
    QCOMPARE(s->getRegisterVdtFile(), false);
    s->saveSetting();
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.value("VDSetting/registerVdtFile").toBool(), false);
    // The working folder and the cache folder were made during the start, without a separate call.
    QVERIFY(QFileInfo(s->getDocDataPath()).isDir());
    QVERIFY(QFileInfo(s->getTempCachePath(false)).isDir());
}

void TestSettingStore::themeForcedDarkWithoutSkinSettings()
{
    writeInstallation("[VDSetting]\nShowSkinSettings=false\n");
    writeUser("[VDSetting]\ntheme=light\n");
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    // The stored "light" loses to the installation's setting, both in the answer and, as the next
    // lines show, in the user's file.
    QCOMPARE(s->getTheme(), QString("dark"));
    QSettings ini(userDataPath() + "config.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("VDSetting/theme").toString(), QString("dark"));
    // The files are read on creation, so the changed texts take effect only with a new instance.
    CVDAppSetting::ReleaseInstance();

    // The user's text is the same as before; the installation's flag alone decides whether "light"
    // is respected.
    writeInstallation("[VDSetting]\nShowSkinSettings=true\n");
    writeUser("[VDSetting]\ntheme=light\n");
    QCOMPARE(CVDAppSetting::GetInstance()->getTheme(), QString("light"));
}

void TestSettingStore::typedReads_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("expected");
    // The words true and false are taken as booleans whatever their case; other text, such as
    // "yes", stays text.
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
    // The type is compared on its own because == between QVariants of different types may convert
    // one of them, so that a text "true" could pass for a boolean.
    QCOMPARE(read.type(), expected.type());
    QCOMPARE(read, expected);
    // A key that was never stored gives the default back, here as a number.
    QCOMPARE(s->value("transfer/missing", 7), QVariant(7));
}

void TestSettingStore::channelCodeWithoutInstallationFile()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "tallbrook", "inkvane").setValue("SETTINGS/CHANNELCODE", "123");
    // The user's store holds 123, but without an installation file the answer is "000".
    QCOMPARE(CVDAppSetting::GetInstance()->getChannelCode(), QString("000"));
    CVDAppSetting::ReleaseInstance();
    writeInstallation("[VDSetting]\nChannelCode=555\n");
    // With the installation file present the code comes from the user's store: 123, not the 555 of
    // the file.
    QCOMPARE(CVDAppSetting::GetInstance()->getChannelCode(), QString("123"));
}

void TestSettingStore::channelCodeFromRegistryOnly()
{
    writeInstallation("[VDSetting]\nChannelCode=555\n");
    // The other half of the rule: an installation file alone gives "000" as well, and its 555 is
    // not used.
    QCOMPARE(CVDAppSetting::GetInstance()->getChannelCode(), QString("000"));
}

void TestSettingStore::jsonToVariantMap_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("count");
    QTest::newRow("object") << QByteArray("{\"a\":1,\"b\":\"x\"}") << 2;
    // Valid JSON that is not an object gives an empty map, just as text that cannot be parsed
    // does.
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
    // The text is escaped twice, for C++ and for the INI file. In the file the value reads
    // "{\"fill\":\"#ff00ff00\"}", and QSettings takes off the outer quotes and the backslashes.
    writeUser("[ShapeTool]\nShapeType=3\nShapeAttrs=\"{\\\"fill\\\":\\\"#ff00ff00\\\"}\"\n");
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getShapeAttributes().value("fill").toString(), QString("#ff00ff00"));
    // The release and the new start may write the file again; the attributes have to come through
    // that with the same escapes.
    CVDAppSetting::ReleaseInstance();
    QCOMPARE(CVDAppSetting::GetInstance()->getShapeAttributes().value("fill").toString(), QString("#ff00ff00"));
}

void TestSettingStore::userRecordTextSavedAtOnce()
{
    CVDAppSetting::GetInstance()->setUserRecordMap("{\"k\":1}");
    {
        // Read while the instance is still alive, so the text must have been written by the setter
        // and not by the release.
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
    // The first start creates the file with its defaults, which gives the time stamp below
    // something to be set on.
    CVDAppSetting::GetInstance();
    CVDAppSetting::ReleaseInstance();
    // A date this far back makes any rewrite visible, however coarse the file system's times are.
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0));
    {
        QFile f(path);
        // ReadWrite keeps the content, where WriteOnly alone would empty the file. setFileTime
        // needs an open file.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    // Setting a value to what it already is does not count as a change, so neither the explicit
    // save nor the release may write.
    s->setLanguageIndex(s->getLanguageIndex());
    s->saveSetting();
    CVDAppSetting::ReleaseInstance();
    QCOMPARE(QFileInfo(path).lastModified(), old);

    // The counterpart: one real change has to reach the file at once, which also shows that the
    // old date was not simply stuck.
    CVDAppSetting::GetInstance()->setShowStartUp("n");
    QVERIFY(QFileInfo(path).lastModified() != old);
    QCOMPARE(QSettings(path, QSettings::IniFormat).value("VDSetting/ShowStartUp").toString(), QString("n"));
}

// A key of the saved set written by another route does not make the next save skip it.
void TestSettingStore::otherWritesOfSavedKeysAreOverwritten()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    // Goes round the setter that belongs to this key. A save that compared its values only with
    // those it wrote last would find "y" unchanged and leave "elsewhere" in the file.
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
    // The gate is shared by the whole process. The guard opens it even when a check below returns
    // early; otherwise the saves of later cases would be held back too.
    const auto reopen = qScopeGuard([gate] { gate->open(); });
    const QString path = userDataPath() + "config.ini";
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->setShowStartUp("n");
    s->setLanguageIndex(1);
    // Not even the defaults of the first run are on disk while the gate is closed.
    QVERIFY(!QFileInfo::exists(path));
    // Opening the gate writes the file before it returns: no event loop runs between this call and
    // the checks.
    gate->open();
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.value("VDSetting/ShowStartUp").toString(), QString("n"));
    // Both changes made while waiting arrive, not just the last one.
    QCOMPARE(ini.value("VDSetting/SelectedLangIndex").toInt(), 1);
}

void TestSettingStore::customDataPathFallsBack()
{
    QTemporaryDir gone;
    // The temporary folder exists but "deleted" inside it does not, like a data folder that has
    // been removed since the last run.
    const QString missing = gone.path() + "/deleted/";
    writeUser(QString("[VDSetting]\nCustomDataPath=%1\n").arg(missing));
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    // A missing folder is not created; the default data folder is used in its place, and the
    // working folder is derived from it.
    QCOMPARE(s->getCustomDataPath(), userDataPath());
    QCOMPARE(s->getDocDataPath(), userDataPath() + "vddoc/");

    QTemporaryDir existing;
    CVDAppSetting::ReleaseInstance();
    writeUser(QString("[VDSetting]\nCustomDataPath=%1/\n").arg(existing.path()));
    s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getDocDataPath(), existing.path() + "/vddoc/");
    // The path is only worked out at this point. A start does not make the working folder inside a
    // chosen data folder.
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
    // An empty session with the kind of name the application gives. It may be removed, so nothing
    // holds back the removal of the old working folder.
    QVERIFY(QDir().mkpath(oldDoc + QUuid::createUuid().toString(QUuid::WithoutBraces)));
    QTemporaryDir target;
    s->setCustomDataPath(target.path());
    // The path was given without a closing slash and gets one, since other paths are made by
    // appending to it.
    QCOMPARE(s->getCustomDataPath(), target.path() + "/");
    QCOMPARE(s->getDocDataPath(), target.path() + "/vddoc/");
    // A change of the folder does make the working folder, unlike a start that finds the path in
    // the file.
    QVERIFY(QFileInfo(s->getDocDataPath()).isDir());
    QVERIFY(!QFileInfo::exists(oldDoc));
}

void TestSettingStore::setCustomDataPathSameFolderKeepsAll()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    const QString doc = s->getDocDataPath();
    QFile(doc + "keep.txt").open(QIODevice::WriteOnly);
    // The old and the new working folder are the same here, so cleaning up the old one after the
    // change would hit the one in use.
    s->setCustomDataPath(s->getCustomDataPath());
    QVERIFY(QFileInfo::exists(doc + "keep.txt"));
}

void TestSettingStore::tamperedDocDataPathIsNeverDeleted()
{
    QTemporaryDir precious;
    QFile(precious.filePath("photo.jpg")).open(QIODevice::WriteOnly);
    // Points the stored working folder at a folder of the person's own. The stored value must not
    // be believed: the path is derived from the data folder instead.
    writeUser(QString("[VDSetting]\nDocDataPath=%1/\n").arg(precious.path()));
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getDocDataPath(), userDataPath() + "vddoc/");
    s->removeDocDataPath();
    QVERIFY(QFileInfo::exists(precious.filePath("photo.jpg")));
    // The removal did run, on the application's own working folder, so the photo did not survive
    // merely because nothing happened.
    QVERIFY(!QFileInfo::exists(userDataPath() + "vddoc/"));
}

namespace {

// The cleaning goes by this form of name: an empty folder named like this is removed, while an
// empty folder with another name, such as "mine", stays.
QString newSessionName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A failed check returns from this helper only; the test is marked as failed but goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Ends the working folder's use the way the row names: the shutdown, or a change of the
// data folder.
void leaveWorkingFolder(CVDAppSetting *setting, const QString &how, const QString &elsewhere)
{
    if (how == QLatin1String("shutdown"))
        setting->removeDocDataPath();
    else
        setting->setCustomDataPath(elsewhere);
}

} // namespace

// Only the sessions the application made and that keep no recovery copy go; a copy waits for
// the next start, and what the person put in the folder stays with it.
void TestSettingStore::workingFolderLosesOnlyEmptySessions_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("shutdown") << "shutdown";
    QTest::newRow("data folder changed") << "change";
}

void TestSettingStore::workingFolderLosesOnlyEmptySessions()
{
    QFETCH(QString, how);
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    const QString doc = s->getDocDataPath();
    const QString empty = doc + newSessionName();
    const QString kept = doc + newSessionName();
    // "mine" is as empty as the first session, so its name is the one thing that saves it.
    QVERIFY(QDir().mkpath(empty) && QDir().mkpath(kept) && QDir().mkpath(doc + "mine"));
    // One file inside makes the session a kept one, although its name has the same form as that of
    // the empty session.
    writeBytes(kept + "/unnamed.lumaroo.main", "copy");
    writeBytes(doc + "notes.txt", "mine");
    QTemporaryDir elsewhere;
    // Both ways of leaving the folder have to follow the same rule, hence one row for each.
    leaveWorkingFolder(s, how, elsewhere.path());
    QVERIFY(!QFileInfo::exists(empty));
    QVERIFY(QFileInfo::exists(kept + "/unnamed.lumaroo.main"));
    QVERIFY(QFileInfo(doc + "mine").isDir());
    QVERIFY(QFileInfo::exists(doc + "notes.txt"));
}

// A working folder that is a link to a folder of the person's own: no start changes that
// folder's mode, and no shutdown or change of the data folder enters it.
void TestSettingStore::linkedWorkingFolderIsLeftAlone_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("shutdown") << "shutdown";
    QTest::newRow("data folder changed") << "change";
}

void TestSettingStore::linkedWorkingFolderIsLeftAlone()
{
    QFETCH(QString, how);
    // Readable by everyone on purpose: a start that made its working folder private through the
    // link would change this mode.
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // The owner's bits as the file system keeps them, without the current user's echo.
    const auto modeOf = [](const QString &path) {
        return QFileInfo(path).permissions() & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    };
    QTemporaryDir target;
    QVERIFY(QFile::setPermissions(target.path(), shared));
    writeBytes(target.filePath("notes.txt"), "mine");
    const QString session = target.filePath(newSessionName());
    // An empty session is what the cleaning would delete, so this one shows whether the link was
    // entered.
    QVERIFY(QDir().mkpath(session));
    QVERIFY(QDir().mkpath(userDataPath()));
    // The link takes the place of the working folder and has to exist before the instance is
    // created.
    QVERIFY(QFile::link(target.path(), userDataPath() + "vddoc"));

    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getDocDataPath(), userDataPath() + "vddoc/");
    QCOMPARE(modeOf(target.path()), shared);
    QTemporaryDir elsewhere;
    leaveWorkingFolder(s, how, elsewhere.path());
    // The link stays in place as well; the cleaning neither follows nor removes it.
    QVERIFY(QFileInfo(userDataPath() + "vddoc").isSymLink());
    QCOMPARE(modeOf(target.path()), shared);
    QVERIFY(QFileInfo::exists(target.filePath("notes.txt")));
    QVERIFY(QFileInfo(session).isDir());
}

// A disk that fills up while a settings file is written keeps the file as it was, and the
// person hears of it once.
void TestSettingStore::fullDiskKeepsTheSettingsFile_data()
{
    QTest::addColumn<bool>("oneValue");
    QTest::newRow("one value") << true;
    QTest::newRow("the saved settings") << false;
}

void TestSettingStore::fullDiskKeepsTheSettingsFile()
{
    QFETCH(bool, oneValue);
    // The value of 2000 letters cannot fit into 256 spare bytes, so both writes below must fail.
    constexpr qint64 RoomLeft = 256;
    constexpr int LongValue = 2000;
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    const QString path = userDataPath() + "config.ini";
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The start above has already written the defaults, so this is a complete file to compare
    // with.
    const QByteArray before = file.readAll();
    file.close();
    // The notice object is shared and outlives the settings instance, so the spy also catches
    // messages from both write routes.
    QSignalSpy told(SettingsFile::notice(), &SettingsFile::notSaved);
    // The two rows take different ways to the same file: a single value set directly, or the set
    // of saved settings written as a whole.
    const auto write = [s, oneValue](const QString &value) {
        if (oneValue)
            s->setValue("transfer/downloadPath", value);
        else
            s->setUserRecordMap(value);
    };
    {
        // The whole file fits in the writer's buffer: only its final flush meets the limit.
        const FileSizeLimit full(before.size() + RoomLeft);
        QVERIFY(full.isActive());
        write(QString(LongValue, QLatin1Char('a')));
        // A second failure, to show that it is not announced again.
        write(QString(LongValue, QLatin1Char('b')));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    // The pattern also matches names that merely begin with config.ini, so a temporary or lock
    // file left beside it would be found.
    QCOMPARE(QDir(userDataPath()).entryList({"config.ini*"}, QDir::Files), QStringList{"config.ini"});
    // Both rows run in one process. The first hears the notice once for its two failures, and the
    // second hears nothing.
    QCOMPARE(told.count(), SettingsFileToldBefore ? 0 : 1);
    if (!SettingsFileToldBefore)
        QVERIFY2(told.first().at(1).toString().contains(QStringLiteral("disk")), qPrintable(told.first().at(1).toString()));
    SettingsFileToldBefore = true;

    // The limit is gone with its scope; an earlier failure must not stop later writes.
    write(QStringLiteral("/room/again/"));
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.value(oneValue ? "transfer/downloadPath" : "VDSetting/UserRecord").toString(),
             QStringLiteral("/room/again/"));
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

// A line QSettings cannot read costs that line only: the next change is written, the
// rest of the file kept, and the change survives a restart.
void TestSettingStore::damagedLineIsLeftOut_data()
{
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QByteArray>("kept");
    // The text ends in the middle of a key, without "=" and without a line break.
    QTest::newRow("a line cut short") << QByteArray("[other]\nkeepMe=abc123\nUndoLi") << QByteArray("keepMe=abc123");
    QTest::newRow("a cut line among others")
        << QByteArray("[other]\nkeepMe=abc123\nShowSt\nUndoLimit=7\n") << QByteArray("UndoLimit=7");
    // The section name lacks its closing bracket, so the line opens no section; the key before it
    // must survive.
    QTest::newRow("a section never closed")
        << QByteArray("[other]\nkeepMe=abc123\n[transf\nUndoLimit=7\n") << QByteArray("keepMe=abc123");
}

void TestSettingStore::damagedLineIsLeftOut()
{
    QFETCH(QByteArray, damaged);
    QFETCH(QByteArray, kept);
    writeUser(QString::fromLatin1(damaged));
    const QString path = userDataPath() + "config.ini";
    QSignalSpy told(SettingsFile::notice(), &SettingsFile::notSaved);
    // The first write deals with the damaged file, the second with the file that the first one
    // left. The release then brings in the save of the whole set.
    CVDAppSetting::GetInstance()->setValue("transfer/downloadPath", "/first/");
    CVDAppSetting::GetInstance()->setValue("transfer/downloadPath", "/second/");
    CVDAppSetting::ReleaseInstance();
    // Dropping an unreadable line is not a failure to save, so no notice is given.
    QCOMPARE(told.count(), 0);

    QCOMPARE(CVDAppSetting::GetInstance()->value("transfer/downloadPath").toString(), QStringLiteral("/second/"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray now = file.readAll();
    QVERIFY2(now.contains(kept), now.constData());
    // The line breaks matter in these patterns: "UndoLi" alone would also match the sound line
    // "UndoLimit=7".
    QVERIFY2(!now.contains("UndoLi\n") && !now.endsWith("UndoLi") && !now.contains("ShowSt\n"), now.constData());
    QSettings ini(path, QSettings::IniFormat);
    // QSettings reports a format error for lines it cannot take, so NoError shows that none are
    // left.
    QCOMPARE(ini.status(), QSettings::NoError);
    QCOMPARE(QDir(userDataPath()).entryList({"config.ini*"}, QDir::Files), QStringList{"config.ini"});
}

namespace {
// INI text made of the pieces that QSettings reads its own way: section lines whole, cut or
// with empty parts, keys with "/" spelt every way, escapes, quotes and typed values.
QByteArray madeUpIni(QRandomGenerator &random)
{
    static const char *const sections[] = {"[s]", "[", "[a%2Fb]", "[s/]", "[/]", "[%General]", "[General]",
                                           "[a\\b]", "[s", "[ t ]", "[%U00e9]", "[]"};
    static const char *const keys[] = {"k", "/a", "k/", "a%2Fb", "a\\b", "a//b", "%U00e9", " k ", "k;c",
                                       "\"q\"", "General", "a/b", "/", "%", "j", "k%2F"};
    static const char *const values[] = {"1", "", "\"x y\"", "@ByteArray(ab)", "a,b", "%", "\\n", "\xc3\xa9",
                                         "@Invalid()", "\"a,b\"", "@Rect(1 2 3 4)", ";c", "=", "x\\"};
    QByteArray text;
    // The upper bound of bounded is excluded: the text gets one to eight lines.
    const int lines = random.bounded(1, 9);
    for (int i = 0; i < lines; ++i) {
        // One line in six is a section, one in six is raw bytes, and the other four are a key with
        // a value.
        switch (random.bounded(6)) {
        case 0:
            text += sections[random.bounded(int(std::size(sections)))];
            break;
        case 1: {
            // A few bytes of anything.
            const int n = random.bounded(1, 6);
            // Byte values run from 1 to 255; zero is left out.
            for (int j = 0; j < n; ++j)
                text += char(random.bounded(1, 256));
            break;
        }
        default:
            text += QByteArray(keys[random.bounded(int(std::size(keys)))]) + '='
                    + values[random.bounded(int(std::size(values)))];
            break;
        }
        // About one line in four ends the Windows way, so both line endings meet in one text.
        text += random.bounded(4) == 0 ? "\r\n" : "\n";
    }
    // Sometimes cut short.
    if (random.bounded(4) == 0)
        text.truncate(random.bounded(text.size() + 1));
    return text;
}

// What the application reads from the INI file: every key it can look up, and its value.
// Read from a copy of a new name: QSettings keeps what it read of a name, and answers from
// it while the file's size and time match.
QVariantMap readable(const QString &path, const QByteArray &codec)
{
    QTemporaryFile copy;
    QFile file(path);
    // A failed copy gives a map without the key "later", so the comparison in the test fails
    // instead of passing on two empty readings.
    if (!copy.open() || !file.open(QIODevice::ReadOnly) || copy.write(file.readAll()) != file.size())
        return {{QStringLiteral("copy"), QStringLiteral("failed")}};
    // Closing flushes the bytes so that QSettings can read them by name; the file itself lasts as
    // long as the object.
    copy.close();
    QSettings ini(copy.fileName(), QSettings::IniFormat);
    // The codec has to be set before the first key is asked for.
    if (!codec.isEmpty())
        ini.setIniCodec(codec.constData());
    QVariantMap read;
    // QSettings tidies the slashes of a key it looks up, so "/a" or "a//b" as listed could not be
    // asked for by that name. Taking out the empty parts turns them into "a" and "a/b", which
    // differ from the listed text, and they are skipped.
    for (const QString &key : ini.allKeys())
        if (!key.isEmpty() && key.split('/', Qt::SkipEmptyParts).join('/') == key)
            read.insert(key, ini.value(key));
    return read;
}
} // namespace

// An update is judged by what its file reads back as: lines QSettings reads its own way
// (a lone "[", a last line without its line break, a key or section with an empty part or
// spelt with "%2F") refuse neither this change nor later ones. Any file the reader takes,
// changed, is written and reads back as it read with the change, made-up files too.
void TestSettingStore::updateJudgesTheFileItWrote_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    // An invalid value removes its key.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("codec"); // empty: Qt's escapes
    QTest::newRow("a lone [ before a key seen again")
        << QByteArray("[General]\na=1\n[\na=2\n") << "b" << QVariant("x") << QByteArray();
    QTest::newRow("a lone [ then the same key changed")
        << QByteArray("[General]\na=1\n[\na=2\n") << "a" << QVariant("3") << QByteArray();
    // Here a key is removed that is not there, and in the next row a value is set that is already
    // stored. Neither changes what the file says, yet the update has to report success.
    QTest::newRow("no change, no last line break")
        << QByteArray("[General]\na=1") << "zz" << QVariant() << QByteArray();
    QTest::newRow("the same value, no last line break")
        << QByteArray("[General]\na=1") << "a" << QVariant("1") << QByteArray();
    QTest::newRow("a change, no last line break")
        << QByteArray("[other]\nc=1") << "other/d" << QVariant("2") << QByteArray();
    QTest::newRow("an empty file") << QByteArray() << "a" << QVariant("1") << QByteArray();
    QTest::newRow("a section spelt with %2F")
        << QByteArray("[a%2Fb]\nk=1\n[other]\nx=2\n") << "other/y" << QVariant("3") << QByteArray();
    QTest::newRow("a key spelt with %2F")
        << QByteArray("[s]\na%2Fb=1\nk=2\n") << "s/k" << QVariant("3") << QByteArray();
    QTest::newRow("/a after a lone [")
        << QByteArray("[General]\nb=1\n[\n/a=1\n") << "c" << QVariant("2") << QByteArray();
    QTest::newRow("k/ in a named section") << QByteArray("[s]\nk/=1\nj=2\n") << "s/j" << QVariant("3") << QByteArray();
    // Removing "s/k" must not stumble over "/k", which stands beside it in the same section.
    QTest::newRow("/k in a named section") << QByteArray("[s]\n/k=1\nk=2\n") << "s/k" << QVariant() << QByteArray();
    QTest::newRow("a section ending in /") << QByteArray("[s/]\nk=1\n") << "t" << QVariant("1") << QByteArray();
    QTest::newRow("a//b") << QByteArray("a//b=1\na/b=2\n") << "a/b" << QVariant("3") << QByteArray();
    // QSettings reads these as the section "general" but writes that one only as "[%General]".
    QTest::newRow("a section spelt [%general]")
        << QByteArray("[%general]\nk=1\n[other]\nx=2\n") << "other/y" << QVariant("3") << QByteArray();
    // The section is in capitals and the key asks for it in small letters; both mean the same
    // section, so the stored k has to change instead of gaining a double.
    QTest::newRow("a key of [%GENERAL] changed")
        << QByteArray("[%GENERAL]\nk=1\nj=2\n") << "general/k" << QVariant("4") << QByteArray("UTF-8");
    QTest::newRow("a key of [%gEnErAl] removed")
        << QByteArray("[%gEnErAl]\nk=1\nj=2\n") << "GENERAL/j" << QVariant() << QByteArray();
    // The fixed seed makes the same texts on each run, so a failing row can be called up again by
    // its name.
    QRandomGenerator random(20261216);
    constexpr int MadeUp = 300;
    // Some of these can meet keys of the made-up texts, while "n/e/w" brings in a nested key of
    // its own.
    static const char *const changed[] = {"k", "s/k", "a/b", "General/j", "n/e/w"};
    for (int i = 0; i < MadeUp; ++i) {
        const QByteArray content = madeUpIni(random);
        // About one row in five removes its key. The others set a value that carries the row's
        // number, such as v7, which no made-up value equals.
        const QVariant value = random.bounded(5) == 0 ? QVariant() : QVariant(QStringLiteral("v%1").arg(i));
        QTest::newRow(qPrintable(QStringLiteral("made up %1").arg(i)))
            << content << QString::fromLatin1(changed[random.bounded(int(std::size(changed)))]) << value
            << (i % 2 ? QByteArray("UTF-8") : QByteArray());
    }
}

void TestSettingStore::updateJudgesTheFileItWrote()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, codec);
    // Points into codec, which lives until the end of the test. Null leaves QSettings' own escapes
    // in use.
    const char *const codecName = codec.isEmpty() ? nullptr : codec.constData();
    QTemporaryDir folder;
    const QString path = folder.filePath("judged.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closed so that the content is on disk before readable and update open the file.
    file.close();
    // The section "general" in any case is the one QSettings writes as "[%General]".
    const auto asWritten = [](const QString &name) {
        // "GENERAL/j" becomes "General/j". A plain "general" without a slash is a key and not a
        // section, so it stays as it is.
        return name.section('/', 0, 0).compare("general", Qt::CaseInsensitive) == 0 && name.contains('/')
            ? "General/" + name.section('/', 1)
            : name;
    };
    QVariantMap expected;
    // The starting point is what QSettings makes of the text, not the text itself, so its peculiar
    // readings of odd lines are part of what is expected.
    const QVariantMap before = readable(path, codec);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        expected.insert(asWritten(it.key()), it.value());
    QSignalSpy told(SettingsFile::notice(), &SettingsFile::notSaved);
    QVERIFY(SettingsFile::update(path, {{key, value}}, codecName));
    // The second update works on the file the first one wrote, so a result that a later update
    // would refuse shows up here.
    QVERIFY(SettingsFile::update(path, {{QStringLiteral("later"), QStringLiteral("kept")}}, codecName));
    QCOMPARE(told.count(), 0);
    if (value.isValid())
        expected.insert(asWritten(key), value);
    else
        expected.remove(asWritten(key));
    expected.insert(QStringLiteral("later"), QStringLiteral("kept"));
    const QVariantMap now = readable(path, codec);
    // Comparing the sorted key lists first catches extra and lost keys; the loop below then has
    // only values to compare.
    QCOMPARE(now.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(now.value(it.key()) == it.value(), qPrintable(it.key()));
    // No temporary or lock file may stay behind beside the settings.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"judged.ini"});
}

// Another user's data folder (made in a shared place before the first start) takes
// nothing of this user's and keeps its mode: a private folder of the user's own in the
// temporary folder holds the settings and the kept work, and the next start finds that same
// folder again, whichever of its names another user took first.
void TestSettingStore::dataFolderOfAnotherUserIsRefused_data()
{
    // Appended to the user data path: nothing means that folder itself, ".." the one above it.
    QTest::addColumn<QString>("made");
    QTest::addColumn<int>("namesTaken"); // the stand-in's names another user made first
    QTest::addColumn<bool>("ownOpenToAll"); // the next name is this user's but open to all
    QTest::addColumn<QString>("chosen"); // the stand-in's name that holds the settings
    QTest::newRow("the data folder") << QString() << 0 << false << QString();
    QTest::newRow("the folder it would be made in") << QStringLiteral("..") << 0 << false << QString();
    QTest::newRow("the data folder and its stand-in") << QString() << 1 << false << QStringLiteral("-1");
    QTest::newRow("and the stand-in's next name") << QString() << 2 << false << QStringLiteral("-2");
    QTest::newRow("a name of ours open to all") << QString() << 1 << true << QStringLiteral("-2");
    // Every name the next start would look at: a name of the run's own, the same all run.
    QTest::newRow("every name of the stand-in") << QString() << 17 << false << QStringLiteral("-*");
}

void TestSettingStore::dataFolderOfAnotherUserIsRefused()
{
    QFETCH(QString, made);
    QFETCH(int, namesTaken);
    QFETCH(bool, ownOpenToAll);
    QFETCH(QString, chosen);
    if (::getuid() != 0)
        QSKIP("giving a folder to another user needs root");
    // chown takes a bare number, so no account with this id has to exist.
    constexpr uid_t AnotherUser = 4242;
    // One more than the largest number of names a row takes, so that the clean-up reaches all the
    // numbered folders made here.
    constexpr int NamesLooked = 18;
    // One hex digit each for owner, current user, group and others, each with read, write and
    // execute set.
    const QFile::Permissions everybody = QFile::Permissions(0x7777);
    // The stand-in's names, made first by the other user, open to all.
    const QString usualStandIn = QDir::tempPath() + "/inkvane-data-" + QString::number(::getuid());
    // The first name has no suffix and the later ones count up: index 0 is the plain name, index 2
    // ends in "-2".
    const auto standIn = [usualStandIn](int i) {
        return i == 0 ? usualStandIn : usualStandIn + '-' + QString::number(i);
    };
    const auto removeStandIns = [standIn] {
        for (int i = 0; i < NamesLooked; ++i)
            QDir(standIn(i)).removeRecursively();
        // Where a folder of the run's own is noted for the next start.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                      + "/inkvane-data-folder");
    };
    // Clears what an earlier, interrupted run may have left, since a leftover folder or note would
    // change which name is chosen.
    removeStandIns();
    for (int i = 0; i < namesTaken; ++i) {
        QVERIFY(QDir().mkpath(standIn(i)));
        QVERIFY(QFile::setPermissions(standIn(i), everybody));
        QCOMPARE(::chown(QFile::encodeName(standIn(i)).constData(), AnotherUser, AnotherUser), 0);
    }
    // With one name taken, this makes "-1" a folder of our own that anyone can write to. It has to
    // be passed over too, which is why the row expects "-2".
    if (ownOpenToAll) {
        QVERIFY(QDir().mkpath(standIn(namesTaken)));
        QVERIFY(QFile::setPermissions(standIn(namesTaken), everybody));
    }
    // Guards run in the reverse order of their making: giveBack below comes first, so the instance
    // is gone before these folders are removed.
    const auto cleanUp = qScopeGuard(removeStandIns);
    // cleanPath resolves the "..", so the folder given away is then the parent of the data folder.
    const QString theirs = QDir::cleanPath(userDataPath() + made);
    QVERIFY(QDir().mkpath(theirs));
    QVERIFY(QFile::setPermissions(theirs, everybody));
    QCOMPARE(::chown(QFile::encodeName(theirs).constData(), AnotherUser, AnotherUser), 0);
    const auto giveBack = qScopeGuard([this, theirs] {
        CVDAppSetting::ReleaseInstance();
        QVERIFY(::chown(QFile::encodeName(theirs).constData(), 0, 0) == 0);
        QFile::setPermissions(theirs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(userDataPath()).removeRecursively();
    });
    // The entries as they were before the start; the same list afterwards shows that nothing was
    // put into the other user's folder.
    const QStringList before = QDir(theirs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    CVDAppSetting *s = CVDAppSetting::GetInstance();
    // Names the data folder itself even in the row where the folder above it is the one that
    // belongs to someone else.
    QCOMPARE(s->refusedDataFolder(), userDataPath());
    const QString own = PlatformPaths::dataFolder();
    // With all the usual names taken the chosen one cannot be foretold. Only its beginning is
    // checked, and that it is not simply the next number.
    if (chosen.endsWith('*')) {
        QVERIFY2(QDir::cleanPath(own).startsWith(usualStandIn + chosen.chopped(1)), qPrintable(own));
        QVERIFY(QDir::cleanPath(own) != standIn(namesTaken));
    } else {
        QCOMPARE(QDir::cleanPath(own), usualStandIn + chosen);
    }
    // The other user's folders were looked at and passed over: they are still empty and still
    // theirs.
    for (int i = 0; i < namesTaken; ++i) {
        QCOMPARE(QDir(standIn(i)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QCOMPARE(QFileInfo(standIn(i)).ownerId(), AnotherUser);
    }
    if (ownOpenToAll)
        QCOMPARE(QDir(standIn(namesTaken)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(s->getAppDataPath(false), own);
    s->setValue("transfer/downloadPath", "/mine/");
    s->saveSetting();
    // The working folder has to be usable in the fallback folder as well, private like the rest.
    QVERIFY(PlatformPaths::makePrivateDir(s->getDocDataPath()));
    // Work kept at a signal, for the next start to offer.
    const QString kept = s->getDocDataPath() + "session/kept.rec";
    QVERIFY(QDir().mkpath(QFileInfo(kept).path()));
    QFile keptFile(kept);
    QVERIFY(keptFile.open(QIODevice::WriteOnly));
    keptFile.close();
    QCOMPARE(QDir(theirs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    // Still open to all: a start that made its data folder private would have changed the mode
    // before noticing the owner.
    QCOMPARE(QFileInfo(theirs).permissions() & everybody, everybody);
    QCOMPARE(QFileInfo(theirs).ownerId(), AnotherUser);
    QCOMPARE(QFileInfo(own).ownerId(), ::getuid());
    QCOMPARE(QFileInfo(own).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // Nor does anything made inside their folder become this user's private one, nor the log.
    QVERIFY(!PlatformPaths::makePrivateDir(userDataPath() + "vddoc/session"));
    // Registered before openLog, and the test fails if the warning with this reason does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^log: not written to .*the folder cannot be made"));
    QVERIFY(!openLog(userDataPath() + "log/VDLog.txt"));

    // The next start: the same folder, its settings and its kept work.
    CVDAppSetting::ReleaseInstance();
    // The same folder has to be found again. A fresh choice would leave the settings and the kept
    // work behind, out of reach.
    QCOMPARE(PlatformPaths::dataFolder(), own);
    QCOMPARE(CVDAppSetting::GetInstance()->value("transfer/downloadPath").toString(), QStringLiteral("/mine/"));
    QVERIFY(QFile::exists(CVDAppSetting::GetInstance()->getDocDataPath() + "session/kept.rec"));
    // In the last row the folder has a name that the clean-up does not know, so it is removed
    // here.
    QDir(own).removeRecursively();
}

void TestSettingStore::headerRule()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    // With true the path comes back as a file URL, ready for QML; the closing slash is part of it.
    QCOMPARE(s->getRootPath(true), QUrl::fromLocalFile(m_appDir->path() + "/").toString());
    QVERIFY(s->getRootPath(true).startsWith("file:///"));
    // This path has the same form whichever value the flag has.
    QCOMPARE(s->getQmlImageCachePath(true), s->getQmlImageCachePath(false));
    s->setDownloadPath("/tmp/somewhere");
    // The setter adds the closing slash that was missing.
    QCOMPARE(s->getDownloadPath(), QString("/tmp/somewhere/"));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QCOMPARE(s->getAnroidSdcardPath(), pictures);
}

void TestSettingStore::settingFileBesideSoundFolder()
{
    QTemporaryDir root;
    // The application folder lies below one called "sound"; the settings file must still be found
    // in the application's own "setting" folder.
    const QString appDir = root.path() + "/sound/app";
    QDir().mkpath(appDir + "/setting");
    // Replaces the folder that init has set, before the instance is created.
    PlatformPaths::setApplicationDirForTesting(appDir);
    QFile f(appDir + "/setting/setting.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[VDSetting]\nEmbeddedApp=true\n");
    // Closed so that the text is on disk when GetInstance reads it.
    f.close();
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getSettingPath(), appDir + "/setting/setting.ini");
    QVERIFY(s->getEmbeddedApp());
}

void TestSettingStore::customMaskFolderStaysInside()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->setAccountNo("a1");
    // Empty as long as the folder does not exist; asking for the path does not create it.
    QVERIFY(s->getCustomMaskObjectPath().isEmpty());
    QDir().mkpath(userDataPath() + "custommask/a1/mask");
    QCOMPARE(s->getCustomMaskObjectPath(), userDataPath() + "custommask/a1/mask/");

    // A reply naming a folder outside the mask tree is never followed there.
    QDir().mkpath(userDataPath() + "elsewhere/mask");
    // Joined to the mask tree, this account number would lead to the folder just made. As that
    // folder exists, the empty answer must come from checking the number and not from a missing
    // folder.
    s->setAccountNo("../elsewhere");
    QVERIFY(s->getCustomMaskObjectPath().isEmpty());
}

void TestSettingStore::supportFileFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("supported");
    // Neither the folder in front nor the capitals of the suffix may matter.
    QTest::newRow("PNG upper") << "a/B.PNG" << true;
    QTest::newRow("raw cr2") << "x.cr2" << true;
    QTest::newRow("svg") << "x.svg" << true;
    QTest::newRow("txt") << "x.txt" << false;
    QTest::newRow("empty") << "" << false;
    // A suffix that is only the beginning of a known one is accepted too, so a true answer does
    // not prove a complete image suffix.
    QTest::newRow("piece .jp") << "x.jp" << true;
}

void TestSettingStore::supportFileFormat()
{
    QFETCH(QString, name);
    QFETCH(bool, supported);
    QCOMPARE(CVDAppSetting::GetInstance()->supportFileFormat(name), supported);
}

// Unlike the guiless form, this one creates a GUI application object when the test is built with
// Qt's GUI modules.
QTEST_MAIN(TestSettingStore)
#include "tst_settingstore.moc"
