/*
 * Checks how colour profiles are listed from a folder, how the working space choices are kept in a
 * settings file and how a settings page changes them. The page tests fill a temporary folder with
 * profiles, construct a CVdColorspaceUIControl on it and act as the page would: ask for a model,
 * call qmlNotifyInit, then change rows. The settings file has one path shared by the tests, so it
 * is removed before and after each one. File dialogs are answered by a function that a test
 * installs and cleanup takes away.
 */
#include "../support/IccFixtures.h"
#include "DialogPages.h"
#include "CObjectListModel.h"
#include "CVDAppSetting.h"
#include "CVdColorspaceManager.h"
#include "CVdColorspaceUIControl.h"
#include "FileDialogs.h"
#include "FileSizeLimit.h"
#include "PlatformPaths.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates the missing parent folders first, so a path such as sub/copy.icm works in an empty
// folder. An existing file is replaced. The result is false when the file cannot be opened or
// fewer bytes are taken than given; an empty array counts as success.
bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Keeps the order of the list, because the tests also check which entry comes first.
QStringList names(const QVector<IccProfileEntry> &list)
{
    QStringList out;
    for (const IccProfileEntry &e : list)
        out << e.name;
    return out;
}

// A colour-space folder with the sRGB profile and one CMYK profile.
void fillFolder(const QString &folder)
{
    // A failing QVERIFY leaves only this function, not the test that called it: the failure is
    // recorded and the caller runs on with an incomplete folder. The second file has its suffix in
    // capitals, so the listing must not depend on the case of the suffix.
    QVERIFY(write(folder + QStringLiteral("/srgb.icc"), IccFixtures::srgb()));
    QVERIFY(write(folder + QStringLiteral("/press.ICC"), IccFixtures::cmyk(QStringLiteral("Press CMYK"))));
}

} // namespace

class TestColorspace : public QObject
{
    Q_OBJECT

    QString settingsFile() const { return CVdColorspaceUIControl::settingsPath(); }

private slots:
    void initTestCase()
    {
        // Test mode comes before the first use of the settings path. From here on QStandardPaths
        // returns test locations for its writable folders instead of the user's own.
        QStandardPaths::setTestModeEnabled(true);
        PlatformPaths::setApplicationDirForTesting(TestHelpers::runtimeDir());
        QDir().mkpath(CVDAppSetting::GetInstance()->getAppDataPath(false));
    }
    // Each test starts with no settings file, which is the first-start state; a test that needs
    // one writes it itself.
    void init() { QFile::remove(settingsFile()); }
    void cleanup()
    {
        QFile::remove(settingsFile());
        // The installed functions capture locals of their test by reference. They must be gone
        // before another test opens a dialog, or they would read variables that no longer exist.
        FileDialogs::setAnswerer({});
    }
    void cleanupTestCase() { CVDAppSetting::ReleaseInstance(); }

    void listsFromTheFolder()
    {
        QTemporaryDir dir;
        fillFolder(dir.path());
        // A second copy lower down, another space, bytes that are no profile, a cut one.
        QVERIFY(write(dir.filePath(QStringLiteral("sub/copy.icm")), IccFixtures::srgb()));
        QVERIFY(write(dir.filePath(QStringLiteral("grey.icc")), IccFixtures::grey()));
        QVERIFY(write(dir.filePath(QStringLiteral("lab.icc")), IccFixtures::lab()));
        QVERIFY(write(dir.filePath(QStringLiteral("garbage.icc")), QByteArray(400, '\x7f')));
        // The first 300 bytes contain the whole 128-byte ICC header, so this file starts like a
        // profile and has to be rejected for what is cut off after it.
        QVERIFY(write(dir.filePath(QStringLiteral("cut.icc")), IccFixtures::cmyk(QStringLiteral("Cut")).left(300)));
        QVERIFY(write(dir.filePath(QStringLiteral("empty.icc")), QByteArray()));
        CVdColorspaceManager manager(nullptr, dir.path());

        const QVector<IccProfileEntry> rgb = manager.getProfileList(QStringLiteral("RGB"));
        // Two sRGB files still give two entries, but not one for each file: srgb.icc appears under
        // the default name and under its own, and the copy in the subfolder adds nothing because
        // its name is already listed.
        QCOMPARE(names(rgb), QStringList({CVdColorspaceManager::defaultRgbName(), QStringLiteral("sRGB IEC61966-2.1")}));
        QCOMPARE(rgb[0].path, dir.filePath(QStringLiteral("srgb.icc")));
        QCOMPARE(rgb[1].path, rgb[0].path);
        QCOMPARE(rgb[0].type, QStringLiteral("RGB"));
        const QVector<IccProfileEntry> cmyk = manager.getProfileList(QStringLiteral("CMYK"));
        QCOMPARE(names(cmyk), QStringList({QStringLiteral("Press CMYK")}));
        QCOMPARE(cmyk[0].type, QStringLiteral("CMYK"));

        // Refused for its colour space. The next call is refused because its name is already in
        // the list, and the third passes with the same path under a new name.
        QVERIFY(!manager.addProfile({QStringLiteral("/x.icc"), QStringLiteral("Lab"), QStringLiteral("LAB")}));
        QVERIFY(!manager.addProfile({QStringLiteral("/x.icc"), QStringLiteral("Press CMYK"), QStringLiteral("CMYK")}));
        QVERIFY(manager.addProfile({QStringLiteral("/x.icc"), QStringLiteral("Other"), QStringLiteral("CMYK")}));
        // One profile from the folder and one added make two. The lower-case space name finds the
        // same list here.
        QCOMPARE(manager.getProfileList(QStringLiteral("cmyk")).size(), 2);
    }

    void firstStartWritesTheDefaults()
    {
        QTemporaryDir dir;
        fillFolder(dir.path());
        {
            // Constructing the control is enough to write the file. The block ends its life before
            // the file is read through a second QSettings.
            CVdColorspaceUIControl control(nullptr, nullptr, dir.path());
            QVERIFY(QFileInfo::exists(settingsFile()));
        }
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("ColorspaceSetting"));
        // Two working spaces, two config modes, three ask flags, two missing records and two
        // record names make 11 keys.
        QCOMPARE(settings.childKeys().size(), 11);
        QCOMPARE(settings.value(QStringLiteral("spaceRGB")).toString(), CVdColorspaceManager::defaultRgbName());
        // This name is written although the folder has no such profile. The stored name is
        // therefore not proof that the profile can be found;
        // cmykWorkingSpaceFallsBackToTheShippedProfile covers what follows from that.
        QCOMPARE(settings.value(QStringLiteral("spaceCMYK")).toString(), QStringLiteral("Japan Color 2001 Coated"));
        for (const char *key : {"configModeRGB", "configModeCMYK"})
            QCOMPARE(settings.value(QLatin1String(key)).toInt(), 1);
        // Compared as text, so the file has to hold the word false and not 0. The key names must
        // match those in the file letter by letter.
        for (const char *key : {"openAks", "pasteAsk", "missingAsk"})
            QCOMPARE(settings.value(QLatin1String(key)).toString(), QStringLiteral("false"));
        for (const char *key : {"missingRecord_RGB", "missingRecord_CMYK"})
            QCOMPARE(settings.value(QLatin1String(key)).toInt(), 2);
        for (const char *key : {"missingRecordName_RGB", "missingRecordName_CMYK"})
            QCOMPARE(settings.value(QLatin1String(key)).toString(), QString());
    }

    void groupOnlyFileReadsEmpty()
    {
        // The file exists but has no keys, so this is no first start: the config modes read 0
        // where the written defaults would give 1, and both working spaces are empty. Only the
        // missing records still read 2.
        QVERIFY(write(settingsFile(), "[ColorspaceSetting]\n"));
        QTemporaryDir dir;
        CVdColorspaceUIControl control(nullptr, nullptr, dir.path());
        QCOMPARE(control.getDefaultConfigRgb(), 0);
        QCOMPARE(control.getDefaultConfigCMYK(), 0);
        QVERIFY(!control.getOpenAskState() && !control.getPasteAskState() && !control.getMissingAskState());
        QCOMPARE(control.workingSpace(QStringLiteral("RGB")), QString());
        QCOMPARE(control.workingSpace(QStringLiteral("CMYK")), QString());
        QCOMPARE(control.missingRecord(QStringLiteral("RGB")), 2);
        QCOMPARE(control.missingRecord(QStringLiteral("CMYK")), 2);
        // Saving fills the empty working spaces with their default names, so the emptiness read
        // above does not get back into the file.
        control.saveSettings();
        QSettings settings(settingsFile(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("ColorspaceSetting/spaceCMYK")).toString(),
                 QStringLiteral("Japan Color 2001 Coated"));
        QCOMPARE(settings.value(QStringLiteral("ColorspaceSetting/spaceRGB")).toString(),
                 CVdColorspaceManager::defaultRgbName());
    }

    // A full disk while the choices are saved keeps the file as it was, never a cut one.
    void fullDiskKeepsTheSettingsFile()
    {
        // The group line takes 20 bytes, the key with its equals sign 22, the value 2000 and the
        // last line break 1, which is 2043 in all. Half of that, 1021 bytes, cannot hold even the
        // long name, so the limited save is bound to run out of room.
        const QByteArray before = "[ColorspaceSetting]\nmissingRecordName_RGB=" + QByteArray(2000, 'n') + "\n";
        QVERIFY(write(settingsFile(), before));
        QTemporaryDir dir;
        CVdColorspaceUIControl control(nullptr, nullptr, dir.path());
        // Shows that the long name was really loaded, since the later save must write it out
        // again.
        QCOMPARE(control.missingRecordName(QStringLiteral("RGB")), QString(2000, QLatin1Char('n')));
        {
            const FileSizeLimit full(before.size() / 2);
            // Checked before saving, so a limit that could not be set is reported here and not as
            // a changed file further down.
            QVERIFY(full.isActive());
            control.saveSettings();
        }
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // The pattern is the file's own name followed by anything, so a half-written temporary
        // file left beside it under a longer name would appear in this list.
        QCOMPARE(QFileInfo(settingsFile()).dir().entryList({QFileInfo(settingsFile()).fileName() + "*"}, QDir::Files),
                 QStringList{QFileInfo(settingsFile()).fileName()});
        // The same control saves again once the limit's block has ended. The failed attempt must
        // not have cost it the loaded choices: the long name has to be in the file.
        control.saveSettings();
        QSettings settings(settingsFile(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("ColorspaceSetting/spaceRGB")).toString(),
                 CVdColorspaceManager::defaultRgbName());
        QCOMPARE(settings.value(QStringLiteral("ColorspaceSetting/missingRecordName_RGB")).toString(),
                 QString(2000, QLatin1Char('n')));
    }

    void settingsPageChoices()
    {
        QTemporaryDir dir;
        fillFolder(dir.path());
        CVdColorspaceUIControl control(nullptr, nullptr, dir.path());
        control.getColorspaceModel(QStringLiteral("CMYK"), DialogPages::Setup);
        control.getColorspaceModel(QStringLiteral("RGB"), DialogPages::Setup);
        // Three names for one profile: the first two rows are actions, row 0 loading a profile
        // from a file and row 1 exporting the working space. Profiles start at row 2, so row 2 is
        // Press CMYK here.
        QCOMPARE(control.getColorspaceNameList(QStringLiteral("CMYK")).size(), 3);
        // Unlike the manager's getProfileList, this lookup minds the case of the space name and
        // finds nothing for rgb.
        QCOMPARE(control.getColorspaceNameList(QStringLiteral("rgb")), QStringList());

        // Ignored until the page says it is ready.
        control.changeColorspace(QStringLiteral("CMYK"), 2);
        control.changeConfigAsk(QStringLiteral("open"));
        control.changeDefaultConfigMode(QStringLiteral("RGB"), 2);
        QCOMPARE(control.workingSpace(QStringLiteral("CMYK")), QStringLiteral("Japan Color 2001 Coated"));
        QVERIFY(!control.getOpenAskState());
        QCOMPARE(control.getDefaultConfigRgb(), 1);

        // Opens the control to changes. The calls repeated below are the ones that had no effect a
        // moment ago.
        control.qmlNotifyInit(true);
        control.changeColorspace(QStringLiteral("CMYK"), 2);
        control.changeConfigAsk(QStringLiteral("open"));
        // A word the control does not know ends up at the missing flag: afterwards open and
        // missing are set and paste is not.
        control.changeConfigAsk(QStringLiteral("anything"));
        control.changeDefaultConfigMode(QStringLiteral("RGB"), 2);
        QCOMPARE(control.workingSpace(QStringLiteral("CMYK")), QStringLiteral("Press CMYK"));
        QVERIFY(control.getOpenAskState() && control.getMissingAskState() && !control.getPasteAskState());
        QCOMPARE(control.getDefaultConfigRgb(), 2);
        QCOMPARE(control.getModelCurrentIndex(QStringLiteral("CMYK"), true), 2);

        // Past the end: no working space until the page or a save puts the default back.
        control.changeColorspace(QStringLiteral("RGB"), 40);
        // Has to be read before getModelCurrentIndex, because that call does more than look up:
        // with no working space set it puts the default back and returns its row, 2.
        QCOMPARE(control.workingSpace(QStringLiteral("RGB")), QString());
        QCOMPARE(control.getModelCurrentIndex(QStringLiteral("RGB"), true), 2);
        QCOMPARE(control.workingSpace(QStringLiteral("RGB")), CVdColorspaceManager::defaultRgbName());
    }

    // Without the default CMYK profile the settings page lands on the one that ships, and
    // the image library converts with it.
    void cmykWorkingSpaceFallsBackToTheShippedProfile()
    {
        QTemporaryDir dir;
        fillFolder(dir.path());
        CVdColorspaceUIControl control(nullptr, nullptr, dir.path());
        control.getColorspaceModel(QStringLiteral("CMYK"), DialogPages::Setup);
        QCOMPARE(control.workingSpace(QStringLiteral("CMYK")), QStringLiteral("Japan Color 2001 Coated"));
        // The stored default is not in the list, so the lookup settles on row 2, the first profile
        // row, and makes that profile the working space. The name before and after the call shows
        // the change.
        QCOMPARE(control.getModelCurrentIndex(QStringLiteral("CMYK"), true), 2);
        QCOMPARE(control.workingSpace(QStringLiteral("CMYK")), QStringLiteral("Press CMYK"));
        // An ICC header carries the time of creation, and the fixture is built anew for the
        // comparison. That field is left out so two builds of one profile compare equal.
        QCOMPARE(IccFixtures::withoutCreationTime(control.getDefaultProfileData(QStringLiteral("CMYK"))),
                 IccFixtures::withoutCreationTime(IccFixtures::cmyk(QStringLiteral("Press CMYK"))));

        QTemporaryDir listed;
        fillFolder(listed.path());
        QVERIFY(write(listed.filePath(QStringLiteral("zz.icc")), IccFixtures::cmyk(QStringLiteral("Japan Color 2001 Coated"))));
        // Both controls use the same settings file. Removing it lets the second one start from the
        // defaults and not from what the first may have stored.
        QFile::remove(settingsFile());
        CVdColorspaceUIControl withDefault(nullptr, nullptr, listed.path());
        withDefault.getColorspaceModel(QStringLiteral("CMYK"), DialogPages::Setup);
        // Rows 0 and 1 are the actions, Press CMYK is row 2 and the default is row 3. The default
        // is thus found by name even when another profile stands before it.
        QCOMPARE(withDefault.getModelCurrentIndex(QStringLiteral("CMYK"), true), 3);
        QCOMPARE(withDefault.workingSpace(QStringLiteral("CMYK")), QStringLiteral("Japan Color 2001 Coated"));
    }

    void loadingAListedProfile()
    {
        QTemporaryDir dir;
        fillFolder(dir.path());
        const QString outside = dir.filePath(QStringLiteral("outside/again.icc"));
        // The file lies below the folder that the control lists, but its profile name is the same
        // as that of press.ICC, so the list still holds only one CMYK profile.
        QVERIFY(write(outside, IccFixtures::cmyk(QStringLiteral("Press CMYK"))));
        CVdColorspaceUIControl control(nullptr, nullptr, dir.path());
        control.getColorspaceModel(QStringLiteral("CMYK"), DialogPages::Setup);
        control.qmlNotifyInit(true);
        FileDialogs::setAnswerer([&](const FileDialogs::Request &request) {
            FileDialogs::Answer answer;
            // Only a request to open a file gets a path. Any other kind receives an empty answer.
            if (request.kind == FileDialogs::Kind::OpenFile)
                answer.paths << outside;
            return answer;
        });
        QSignalSpy updated(&control, &CVdColorspaceUIControl::notifyUpdateModel);
        QSignalSpy recovered(&control, &CVdColorspaceUIControl::notifyColorspaceRecover);
        // Row 0 asks for a file. The chosen profile has a name that is already listed, so no model
        // update is signalled and the existing entry becomes the working space. The recover signal
        // carries its row, 2, as second argument.
        control.changeColorspace(QStringLiteral("CMYK"), 0);
        QCOMPARE(updated.count(), 0);
        QCOMPARE(control.getColorspaceNameList(QStringLiteral("CMYK")).size(), 3);
        QCOMPARE(control.workingSpace(QStringLiteral("CMYK")), QStringLiteral("Press CMYK"));
        QCOMPARE(recovered.count(), 1);
        QCOMPARE(recovered.first().at(1).toInt(), 2);

        // A new one is added, in memory only.
        QVERIFY(write(outside, IccFixtures::cmyk(QStringLiteral("Newspaper"))));
        // The file was rewritten after the control had read the folder, so the new name can reach
        // the list only through this load. It goes to the end and becomes the working space at
        // once.
        control.changeColorspace(QStringLiteral("CMYK"), 0);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(control.getColorspaceNameList(QStringLiteral("CMYK")).last(), QStringLiteral("Newspaper"));
        QCOMPARE(IccFixtures::withoutCreationTime(control.getDefaultProfileData(QStringLiteral("CMYK"))),
                 IccFixtures::withoutCreationTime(IccFixtures::cmyk(QStringLiteral("Newspaper"))));
    }

    void exportWritesTheWorkingSpace()
    {
        QTemporaryDir dir;
        fillFolder(dir.path());
        CVdColorspaceUIControl control(nullptr, nullptr, dir.path());
        control.getColorspaceModel(QStringLiteral("RGB"), DialogPages::Setup);
        control.qmlNotifyInit(true);
        QString suggested;
        const QString target = dir.filePath(QStringLiteral("exported.icc"));
        FileDialogs::setAnswerer([&](const FileDialogs::Request &request) {
            // The request's folder field holds a full suggested path here, file name included, and
            // is kept for the check after the call.
            suggested = request.folder;
            FileDialogs::Answer answer;
            answer.paths << target;
            return answer;
        });
        // Row 1 exports the working space, which on a first start is the default RGB one.
        control.changeColorspace(QStringLiteral("RGB"), 1);
        QCOMPARE(suggested, CVdColorspaceManager::getSystemColorFolder() + QLatin1Char('/')
                                + CVdColorspaceManager::defaultRgbName() + QStringLiteral(".icc"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The default RGB entry points to srgb.icc, so the exported bytes are those of the sRGB
        // fixture apart from the creation time.
        QCOMPARE(IccFixtures::withoutCreationTime(file.readAll()), IccFixtures::withoutCreationTime(IccFixtures::srgb()));
    }

    void shortNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // A long name keeps its first 18 characters, then gets three dots, a space, a dot and the
        // suffix. "summer_vacation_at" is exactly 18 long.
        QTest::newRow("long") << "summer_vacation_at_the_lake_2024.tiff" << "summer_vacation_at... .tiff";
        QTest::newRow("34 characters") << "a_rather_long_holiday_picture.jpeg" << "a_rather_long_holi... .jpeg";
        QTest::newRow("22 characters") << "exactly_twenty_two.png" << "exactly_twenty_two.png";
        // With 26 characters this name is shortened, while the one of 22 above stays whole. The
        // dot before the suffix remains even when there is no suffix.
        QTest::newRow("no suffix") << "abcdefghijklmnopqrstuvwxyz" << "abcdefghijklmnopqr... .";
    }
    void shortNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(CVdColorspaceUIControl::shortFileName(name), shown);
    }

    void preselectedButtons_data()
    {
        QTest::addColumn<int>("configMode");
        QTest::addColumn<QString>("colorMode");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("expected");
        // For a mismatch the modes 0, 1 and 2 preselect buttons 2, 0 and 1, and an unknown mode
        // such as 7 gives 0. The missing page has its own mapping, where mode 1 gives 2.
        QTest::newRow("mismatch 0") << 0 << "RGB" << "mismatch" << 2;
        QTest::newRow("mismatch 1") << 1 << "RGB" << "mismatch" << 0;
        QTest::newRow("mismatch 2") << 2 << "CMYK" << "mismatch" << 1;
        QTest::newRow("mismatch 7") << 7 << "RGB" << "mismatch" << 0;
        QTest::newRow("missing 1") << 1 << "RGB" << "missing" << 2;
        QTest::newRow("missing 0") << 0 << "CMYK" << "missing" << 0;
        QTest::newRow("other page") << 2 << "RGB" << "paste" << 0;
        // The mode is stored for CMYK in this row, where it would give button 1. Asking for Lab
        // must yield 0 and not borrow that value.
        QTest::newRow("other mode") << 2 << "Lab" << "mismatch" << 0;
    }
    void preselectedButtons()
    {
        QFETCH(int, configMode);
        QFETCH(QString, colorMode);
        QFETCH(QString, page);
        QFETCH(int, expected);
        QTemporaryDir dir;
        CVdColorspaceUIControl control(nullptr, nullptr, dir.path());
        // Without this the mode change below would be ignored and the rows would see the
        // first-start mode 1; "mismatch 0", for one, would then get 0 and not 2.
        control.qmlNotifyInit(true);
        // Anything but RGB is set as CMYK, so the row with Lab still has a mode stored under a
        // space the control knows.
        control.changeDefaultConfigMode(colorMode == QLatin1String("RGB") ? colorMode : QStringLiteral("CMYK"),
                                        configMode);
        QCOMPARE(control.getDialodDefaltButtonMode(colorMode, page), expected);
    }
};

QTEST_MAIN(TestColorspace)
#include "tst_colorspace.moc"
