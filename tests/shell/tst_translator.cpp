/*
 * Checks CVDTranslator's look-ups, first against a small test folder whose texts are known, then
 * against the shipped language files. The tests share the one instance from GetInstance(), which
 * is released between them; those that need loaded texts call InitialTranslator() with a folder
 * and a starting language. The later tests read the program's own sources as text, gather the ids
 * that need a translation, and list those that getString() answers with an empty text. They need
 * INKVANE_SOURCE_DIR at build time and INKVANE_RUNTIME_DIR in the environment.
 */
#include "CImageEffect.h"
#include "CVDTranslator.h"

#include <QtTest>

class TestTranslator : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, so no language or folder set
    // by one run reaches the next. beforeInitialisationGivesDefaults() depends on that: it needs
    // an instance that was never initialised.
    void cleanup() { CVDTranslator::ReleaseInstance(); }
    void beforeInitialisationGivesDefaults();
    void lookUpsFallBackToDefaults();
    void languageCountAndIndices();
    void switchingLanguages();
    void osLanguageByLocale_data();
    void osLanguageByLocale();
    void fontNames();
    void shippedFiles();
    void textsWithoutADefaultAreTranslated_data();
    void textsWithoutADefaultAreTranslated();
    void pagesAreTranslated_data();
    void pagesAreTranslated();
    void builtNamesAreTranslated_data();
    void builtNamesAreTranslated();
};

// With no folder loaded, a language can still be set and read back, but look-ups keep giving the
// caller's default. The count is 0, so even index 0 is out of range and gives -1.
void TestTranslator::beforeInitialisationGivesDefaults()
{
    CVDTranslator *t = CVDTranslator::GetInstance();
    QCOMPARE(t->getString("IDS_HELLO", "hi"), QString("hi"));
    t->SetLanguage(1);
    QCOMPARE(t->GetLanguage(), 1);
    QCOMPARE(t->getString("IDS_HELLO", "hi"), QString("hi"));
    QCOMPARE(t->GetLanguageCount(), 0);
    QCOMPARE(t->GetLanguageByIndex(0), -1);
}

// A text from the file wins over the default, the default serves only a missing id, and a missing
// id without a default gives an empty string. The scans further down rest on that last rule. The
// final check goes through the ILocalize base, which must reach the same texts.
void TestTranslator::lookUpsFallBackToDefaults()
{
    CVDTranslator *t = CVDTranslator::GetInstance();
    t->InitialTranslator(QCoreApplication::instance(), TEST_LANG_DIR, 0);
    QCOMPARE(t->getString("IDS_HELLO", "hi"), QString("Hello"));
    QCOMPARE(t->getString("IDS_MISSING", "fallback"), QString("fallback"));
    QCOMPARE(t->getString("IDS_MISSING"), QString());
    ILocalize *localize = t;
    QCOMPARE(localize->getLocalizedString("IDS_HELLO", "x"), QString("Hello"));
}

// Valid indices run from 0 to the count less one. With two languages, 2 and -1 lie just outside
// either end and both give -1, which no valid index returns.
void TestTranslator::languageCountAndIndices()
{
    CVDTranslator *t = CVDTranslator::GetInstance();
    t->InitialTranslator(QCoreApplication::instance(), TEST_LANG_DIR, 0);
    QCOMPARE(t->GetLanguageCount(), 2);
    QCOMPARE(t->GetLanguageByIndex(0), 0);
    QCOMPARE(t->GetLanguageByIndex(1), 1);
    QCOMPARE(t->GetLanguageByIndex(2), -1);
    QCOMPARE(t->GetLanguageByIndex(-1), -1);
}

void TestTranslator::switchingLanguages()
{
    CVDTranslator *t = CVDTranslator::GetInstance();
    t->InitialTranslator(QCoreApplication::instance(), TEST_LANG_DIR, 1);
    QCOMPARE(t->GetLanguage(), 1);
    QCOMPARE(t->getString("IDS_HELLO", "hi"), QString::fromUtf8("你好"));
    // No traditional Chinese file: every text falls back to its default.
    t->SetLanguage(2);
    QCOMPARE(t->GetLanguage(), 2);
    QCOMPARE(t->getString("IDS_HELLO", "hi"), QString("hi"));
    // A number that stands for no language is accepted as well, and look-ups fall back to their
    // defaults.
    t->SetLanguage(7);
    QCOMPARE(t->getString("IDS_HELLO", "hi"), QString("hi"));
    // -1 asks for the system's language. The expected value comes from GetOSLanguage() and not
    // from a fixed number, so the check holds on any machine.
    t->SetLanguage(-1);
    QCOMPARE(t->GetLanguage(), CVDTranslator::GetOSLanguage());
    // Returning to 0 shows that a language with no file does not stop a later one from loading.
    t->SetLanguage(0);
    QCOMPARE(t->getString("IDS_HELLO", "hi"), QString("Hello"));
}

// Each Chinese locale here maps to 1, the traditional regions too, although switchingLanguages()
// uses 2 for traditional Chinese. The other locales, Japanese among them, map to 0.
void TestTranslator::osLanguageByLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("language");
    QTest::newRow("simplified") << "zh_CN" << 1;
    QTest::newRow("traditional region") << "zh_TW" << 1;
    QTest::newRow("hong kong") << "zh_HK" << 1;
    QTest::newRow("japanese") << "ja_JP" << 0;
    QTest::newRow("english") << "en_US" << 0;
    QTest::newRow("german") << "de_DE" << 0;
}

void TestTranslator::osLanguageByLocale()
{
    QFETCH(QString, locale);
    QFETCH(int, language);
    QCOMPARE(CVDTranslator::languageOfLocale(QLocale(locale)), language);
}

// GetFontName() is static but answers in the instance's current language, so the instance must be
// initialised first. A name outside the family table comes back unchanged. The table match is
// case-sensitive: "SimHei" becomes "Sim Hei", while "simhei" is treated as an unknown name.
void TestTranslator::fontNames()
{
    CVDTranslator *t = CVDTranslator::GetInstance();
    t->InitialTranslator(QCoreApplication::instance(), TEST_LANG_DIR, 0);
    QCOMPARE(CVDTranslator::GetFontName("Arial"), QString("Arial"));
    QCOMPARE(CVDTranslator::GetFontName("SimHei"), QString("Sim Hei"));
    QCOMPARE(CVDTranslator::GetFontName("simhei"), QString("simhei"));
    // A table family without a translation gives the empty text.
    QCOMPARE(CVDTranslator::GetFontName("KaiTi"), QString());
    // The test folder translates SimHei for language 0 but not for 1, so the same family now gives
    // the empty text.
    t->SetLanguage(1);
    QCOMPARE(CVDTranslator::GetFontName("SimHei"), QString());
}

// Pins a few texts of the real files in both languages. A font name that equals its key in
// English, SimHei, must still change in Chinese, which shows that the second file was really
// loaded.
void TestTranslator::shippedFiles()
{
    const QString folder = qEnvironmentVariable("INKVANE_RUNTIME_DIR") + "/language/";
    CVDTranslator *t = CVDTranslator::GetInstance();
    t->InitialTranslator(QCoreApplication::instance(), folder, 0);
    QCOMPARE(t->GetLanguageCount(), 2);
    QCOMPARE(t->getString("IDS_BTN_CONFIRM", "x"), QString("Confirm"));
    QCOMPARE(t->getString("IDS_LUMAROO_NAME", "x"), QString("Pelloryn Image"));
    QCOMPARE(CVDTranslator::GetFontName("SimHei"), QString("SimHei"));
    t->SetLanguage(1);
    QCOMPARE(t->getString("IDS_BTN_CONFIRM", "x"), QString::fromUtf8("确定"));
    QCOMPARE(CVDTranslator::GetFontName("SimHei"), QString::fromUtf8("黑体"));
}

// A text looked up without a default shows nothing unless the shipped files hold it: a
// message box would ask its question with an empty text. Walks every id the code looks up
// that way, in C++ and QML alike.
void TestTranslator::textsWithoutADefaultAreTranslated_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 0;
    QTest::newRow("Chinese") << 1;
}

void TestTranslator::textsWithoutADefaultAreTranslated()
{
    QFETCH(int, language);
    // QStringLiteral("IDS_X") counts as the bare literal; "IDS_X") or "IDS_X" : ends a
    // one-argument look-up (the second arm of a choice included).
    static const QRegularExpression wrapped(
        QStringLiteral(R"re((?:QStringLiteral|QLatin1String|QString)\(\s*("IDS_\w*")\s*\))re"));
    // The pattern knows no function names, so an id that closes the arguments of any call, or
    // stands before a colon, is held to the same rule.
    static const QRegularExpression bare(QStringLiteral(R"re("(IDS_\w+)"\s*[):])re"));
    // Maps each id to a file that uses it, relative to the source folder. An id found in several
    // files keeps the last one read, so it is reported once.
    QMap<QString, QString> used;
    const QStringList folders {"ai", "app", "batch", "canvas", "cloud", "community", "engine", "mainwindow", "panels",
                               "platform", "qml", "viewer"};
    for (const QString &folder : folders) {
        QDirIterator it(QStringLiteral(INKVANE_SOURCE_DIR "/") + folder, {"*.cpp", "*.h", "*.qml", "*.js"},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(file.readAll());
            // Unwrapping must come before the search. In getString(QStringLiteral("IDS_X"), "d")
            // the wrapper's own closing bracket would otherwise look like the end of a look-up
            // without a default; unwrapped, a comma follows the id and it is left out.
            text.replace(wrapped, QStringLiteral("\\1"));
            for (auto match = bare.globalMatch(text); match.hasNext();) {
                const QString id = match.next().captured(1);
                if (!id.endsWith(QLatin1Char('_'))) // a prefix the code completes
                    used.insert(id, QDir(QStringLiteral(INKVANE_SOURCE_DIR)).relativeFilePath(file.fileName()));
            }
        }
    }
    // An id known to be in the sources must turn up. Without this check a wrong source folder or a
    // broken pattern would find nothing and the test would pass.
    QVERIFY(used.contains(QStringLiteral("IDS_MSGINFO_SELECTIMAGEOBJECT_WARNING")));
    CVDTranslator *t = CVDTranslator::GetInstance();
    t->InitialTranslator(QCoreApplication::instance(), qEnvironmentVariable("INKVANE_RUNTIME_DIR") + "/language/",
                         language);
    QStringList missing;
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        // Called without a default, so an absent entry comes back empty. An entry that is present
        // but holds no text counts as missing too.
        if (t->getString(it.key()).isEmpty())
            missing << it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')');
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

// These pages look their texts up with English defaults, so a missing entry only shows in
// the other language: every id their sources name must have a Chinese text.
void TestTranslator::pagesAreTranslated_data()
{
    // The folder is relative to INKVANE_SOURCE_DIR and is searched with its subfolders; the
    // patterns in names apply to the file names. Rows may share a folder, as the qml ones do, and
    // pick different pages from it.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("names");
    const QStringList sources {"*.cpp", "*.h"};
    QTest::newRow("materials") << "materials" << sources;
    QTest::newRow("material use") << "mainwindow/content" << sources;
    QTest::newRow("material pages") << "qml"
                                    << QStringList {"VdMaterial*.qml", "VdNewImage.qml", "VdSavePresets.qml",
                                                    "VdRightAddObjectMaterialListToolbar.qml", "VdSoundPanel.qml"};
    QTest::newRow("puzzles") << "qml" << QStringList {"Puzzle*.qml"};
    QTest::newRow("AI scheduler") << "ai/scheduler" << sources;
    QTest::newRow("AI generation pages") << "qml" << QStringList {"VdAIGC*.qml", "VdAIPaintingPanel.qml"};
    QTest::newRow("community") << "community" << sources;
    QTest::newRow("community pages") << "qml/pad/community" << QStringList {"*.qml"};
    QTest::newRow("evaluation") << "ai/evaluation" << sources;
    QTest::newRow("evaluation pages") << "qml/pad/evaluate" << QStringList {"*.qml", "*.js"};
    QTest::newRow("online tools") << "qml" << QStringList {"VdOnline*.qml", "VdObjectSettingOnline*.qml"};
    QTest::newRow("online tool actions") << "mainwindow/imaging" << QStringList {"CVDMainWindowOnline*.cpp"};
    QTest::newRow("account and transfer boxes") << "app" << QStringList {"CVDAppInstance*.cpp"};
}

void TestTranslator::pagesAreTranslated()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, names);
    // Wider than the pattern in textsWithoutADefaultAreTranslated(): any quoted IDS_ or LANG_ name
    // counts, whatever follows it, because these look-ups do carry a default.
    static const QRegularExpression id(QStringLiteral(R"re("((?:IDS|LANG)_\w+)")re"));
    CVDTranslator *t = CVDTranslator::GetInstance();
    t->InitialTranslator(QCoreApplication::instance(), qEnvironmentVariable("INKVANE_RUNTIME_DIR") + "/language/", 1);
    // Counts the files read, so that a row whose folder was moved or whose pattern matches nothing
    // fails instead of passing unchecked.
    int files = 0;
    QMap<QString, QString> missing;
    QDirIterator it(QStringLiteral(INKVANE_SOURCE_DIR "/") + folder, names, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        ++files;
        for (auto match = id.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();) {
            const QString found = match.next().captured(1);
            // The default written in the source is deliberately not passed on, since it would hide
            // the gap. Ids ending in an underscore are prefixes completed at run time, which
            // builtNamesAreTranslated() covers by listing the parts.
            if (!found.endsWith(QLatin1Char('_')) && t->getString(found).isEmpty())
                missing.insert(found, it.fileName());
        }
    }
    QVERIFY(files > 0);
    QStringList lines;
    for (auto m = missing.cbegin(); m != missing.cend(); ++m)
        lines << m.key() + QStringLiteral(" (") + m.value() + QLatin1Char(')');
    QVERIFY2(missing.isEmpty(), qPrintable(lines.join(QStringLiteral(", "))));
}

// Names the code builds from parts (a selection action's history step, a brush family),
// which no search of the sources finds whole: both languages name them.
void TestTranslator::builtNamesAreTranslated_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 0;
    QTest::newRow("Chinese") << 1;
}

void TestTranslator::builtNamesAreTranslated()
{
    QFETCH(int, language);
    CVDTranslator *t = CVDTranslator::GetInstance();
    t->InitialTranslator(QCoreApplication::instance(), qEnvironmentVariable("INKVANE_RUNTIME_DIR") + "/language/",
                         language);
    QStringList missing;
    // These lists are kept by hand. A new action, family, kind or preset must be added here to be
    // checked, as the source scans skip its bare prefix.
    for (const char *action : {"delete", "crop", "duplicate", "fill"})
        if (t->getString(QStringLiteral("IDS_IMAGE_") + QLatin1String(action)).isEmpty())
            missing << QStringLiteral("IDS_IMAGE_") + QLatin1String(action);
    for (const char *family : {"recommend", "basic", "cartoon", "sketch", "watercolour", "oil_painting", "markpen",
                               "texture", "seal", "pixel", "propene_dry", "shape", "effect", "calligraphy", "eraser"})
        if (t->getString(QStringLiteral("IDS_Painter_") + QLatin1String(family)).isEmpty())
            missing << QStringLiteral("IDS_Painter_") + QLatin1String(family);
    for (const char *kind : {"select", "clone", "erase", "restore", "clean", "liquefy", "move"})
        if (t->getString(QStringLiteral("IDS_IMAGE_") + QLatin1String(kind)).isEmpty())
            missing << QStringLiteral("IDS_IMAGE_") + QLatin1String(kind);
    // Presets whose file names are no words a person reads.
    for (const char *preset : {"Shufa_langhao_cu", "Shufa_langhao_xi", "Shufa_yanghao_cu", "Shufa_yanghao_xi",
                               "Stamp_Bubbles_vd", "Stamp_Butterflies_vd", "Stamp_Feathers_vd", "Stamp_Flowers_vd",
                               "experimentbrush", "texture_big_cloud"})
        if (t->getString(QStringLiteral("IDS_") + QLatin1String(preset)).isEmpty())
            missing << QStringLiteral("IDS_") + QLatin1String(preset);
    // An effect's history step is named from its key, or by the filter dialog's title id:
    // every key the engine takes and every title the filter dialogs send.
    const auto sourceMatches = [](const char *path, const char *pattern) {
        // A file that cannot be opened gives an empty list, because QVERIFY returns without a
        // value and cannot be used in a lambda that returns one. The contains() checks below then
        // fail in its place.
        QFile file(QStringLiteral(INKVANE_SOURCE_DIR "/") + QLatin1String(path));
        QStringList found;
        if (!file.open(QIODevice::ReadOnly))
            return found;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = QRegularExpression(QLatin1String(pattern)).globalMatch(text); m.hasNext();)
            found << m.next().captured(1);
        return found;
    };
    // The first pattern takes the keys the engine compares with, so is("grey") yields grey; the
    // second takes the names it returns as literals.
    QStringList keys = sourceMatches("engine/objects/CImageEffect.cpp", R"re(is\("(\w+)"\))re")
        + sourceMatches("engine/objects/CImageEffect.cpp", R"re(return QStringLiteral\("(Image_Effect_\w+)"\))re");
    const QStringList titles = sourceMatches("qml/GmicLines.js", R"re("titleId": "(\w+)")re");
    QVERIFY(keys.contains(QStringLiteral("grey")) && keys.contains(QStringLiteral("Image_Effect_Diff")));
    QVERIFY(titles.contains(QStringLiteral("IDS_MODEL_EFFECT_ADD_NOISE")));
    // Titles go through the same loop as keys, since either may end up in an effect's key.
    keys += titles;
    for (const QString &key : qAsConst(keys)) {
        CImageEffect effect;
        effect.key = key;
        // The id comes from historyNameId() itself, so the check follows the engine's own naming
        // rule and keeps no second copy of it here.
        const QString id = effect.historyNameId();
        if (t->getString(id).isEmpty())
            missing << id;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

// The tests pass QCoreApplication::instance() to the translator, so an application object must
// exist, but they open no window and can run without a display.
QTEST_GUILESS_MAIN(TestTranslator)
#include "tst_translator.moc"
