/*
 * Tests the settings, actions, shortcuts, XML reader and size texts against real files in the test
 * locations. Most settings tests write an INI text and then either call initConfigValue() to load
 * it at once or wait for the file watcher to do so. Actions write to the file, and memory follows
 * later through the watcher, so some checks read the file and others the Config object. The one
 * Config instance, its files and the faked memory size are shared by the tests, so each test first
 * writes the state it needs.
 */
#include "Action.h"
#include "Config.h"
#include "FileSizeLimit.h"
#include "QXmlGet.h"
#include "SizeText.h"

#include <QtTest>

namespace {
// The memory size in MiB that the probe reports; the shift by 20 turns it into bytes, 1500
// becoming 1572864000. A test that changes it has to put 1500 back for the others.
quint64 memoryMiB = 1500;
quint64 fakeMemory() { return memoryMiB << 20; }

void writeText(const QString &path, const QByteArray &text)
{
    // Settings readers notice a change by size and time: give every write its own time.
    static QDateTime stamp = QDateTime::currentDateTime().addSecs(-3600);
    // The stamp starts an hour in the past and moves on one second per write, so two quick writes
    // of equal length still differ in time.
    stamp = stamp.addSecs(1);
    QFile f(path);
    // QVERIFY returns from this helper only; the calling test goes on and is reported as failed.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    // Without the flush, buffered text would reach the file on closing and replace the time set
    // below.
    f.flush();
    QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
}

int storedInt(const QString &key)
{
    // A new QSettings reads what is in the file, independent of the values Config holds in memory.
    // A missing key reads as 0.
    return QSettings(Config::settingsFilePath(), QSettings::IniFormat).value(key).toInt();
}
} // namespace

// Slots run in declaration order, and one ending in _data supplies the rows for the test of the
// same name. missingFilesAreCreatedEmpty() has to stay ahead of the tests that fill the files.
class TestViewerConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void missingFilesAreCreatedEmpty();
    void readsAndClampsValues_data();
    void readsAndClampsValues();
    void cacheLevelFollowsMemory_data();
    void cacheLevelFollowsMemory();
    void actionTableHoldsTwentyCommands();
    void choosingTheActiveModeWritesTheDefault();
    void quickTogglesWriteTheSameValue();
    void successiveActionsReachMemoryThroughTheWatcher();
    void fullDiskKeepsTheConfiguration();
    void shortcutFile_data();
    void shortcutFile();
    void handEditsAreFollowed();
    void xmlReaderCursor();
    void xmlText_data();
    void xmlText();
    void xmlDeclaration_data();
    void xmlDeclaration();
    void sizeTextUnits_data();
    void sizeTextUnits();
};

void TestViewerConfig::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Set before the instance is created, so that a cache level derived from memory uses the fake
    // amount from the start.
    Config::setMemoryProbe(fakeMemory);
    QVERIFY(Config::instance());
}

void TestViewerConfig::missingFilesAreCreatedEmpty()
{
    for (const QString &path : {Config::settingsFilePath(), Config::shortcutFilePath()}) {
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        // The files are created without content: the defaults checked below live in memory and are
        // not written out.
        QCOMPARE(QFileInfo(path).size(), 0);
    }
    QVERIFY(Config::shortcutTable().isEmpty());
    const Config *c = Config::instance();
    QCOMPARE(c->scaleMode, 0);
    QCOMPARE(c->alignMode, 4);
    QCOMPARE(c->timerInterval, 4);
    QCOMPARE(c->bgColor, QColor("#1b1b1b"));
    QVERIFY(c->filter.startsWith("*."));
    // The patterns are separated by spaces; the leading space here also means that *.png is not
    // the first one.
    QVERIFY(c->filter.contains(" *.png"));
}

void TestViewerConfig::readsAndClampsValues_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("antialias");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("enableBg");
    QTest::addColumn<QString>("color");

    // A value out of range falls back to its default, not to the nearest limit: ScaleMode 7 gives
    // 0, AlignMode -1 gives 4, and TimerInterval 0 gives 4.
    QTest::newRow("out of range") << QByteArray("[Effect]\nScaleMode=7\nAlignMode=-1\nAntialiasing=3\n"
                                                "[AutoPlay]\nTimerInterval=0\n")
                                  << 0 << 4 << 0 << 4 << true << "#1b1b1b";
    QTest::newRow("largest interval") << QByteArray("[AutoPlay]\nTimerInterval=1000\n") << 0 << 4 << 0 << 1000
                                      << true << "#1b1b1b";
    // One past the largest interval of 1000 gives the default 4, not 1000.
    QTest::newRow("interval past range") << QByteArray("[AutoPlay]\nTimerInterval=1001\n") << 0 << 4 << 0 << 4
                                         << true << "#1b1b1b";
    QTest::newRow("in range") << QByteArray("[Effect]\nScaleMode=5\nAlignMode=8\nAntialiasing=2\n") << 5 << 8 << 2
                              << 4 << true << "#1b1b1b";
    QTest::newRow("not a colour") << QByteArray("[Effect]\nBgColor=nonsense\n") << 0 << 4 << 0 << 4 << true
                                  << "#1b1b1b";
    // The flag and the colour are read separately, so switching the background off does not lose
    // the chosen colour.
    QTest::newRow("colour kept while disabled")
        << QByteArray("[Effect]\nEnableBgColor=false\nBgColor=#ff8000\n") << 0 << 4 << 0 << 4 << false << "#ff8000";
}

void TestViewerConfig::readsAndClampsValues()
{
    QFETCH(QByteArray, ini);
    writeText(Config::settingsFilePath(), ini);
    Config *c = Config::instance();
    QSignalSpy changed(c, &Config::configChanged);
    c->initConfigValue();
    // The signal must come exactly once and before initConfigValue() returns. No events are served
    // here, so a watcher report for the write above cannot add to the count.
    QCOMPARE(changed.count(), 1);
    QTEST(c->scaleMode, "scale");
    QTEST(c->alignMode, "align");
    QTEST(c->antialiasMode, "antialias");
    QTEST(c->timerInterval, "interval");
    QTEST(c->enableBgColor, "enableBg");
    QTEST(c->bgColor.name(), "color");
}

void TestViewerConfig::cacheLevelFollowsMemory_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("mib");
    QTest::addColumn<int>("level");
    // Without a stored level the memory decides: below 1000 MiB gives 0, below 1500 gives 1, and
    // from there on 2. The stored 6 is out of range and counts as missing, while the stored 3
    // holds even with little memory.
    QTest::newRow("missing, small") << QByteArray() << 999 << 0;
    QTest::newRow("missing, medium") << QByteArray() << 1499 << 1;
    QTest::newRow("missing, large") << QByteArray() << 1500 << 2;
    QTest::newRow("past range") << QByteArray("[Advanced]\nCacheValue=6\n") << 1499 << 1;
    QTest::newRow("set") << QByteArray("[Advanced]\nCacheValue=3\n") << 999 << 3;
}

void TestViewerConfig::cacheLevelFollowsMemory()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, mib);
    // Has to be set before initConfigValue(), which works out the level.
    memoryMiB = quint64(mib);
    writeText(Config::settingsFilePath(), ini);
    Config::instance()->initConfigValue();
    QTEST(Config::instance()->cacheValue, "level");
    memoryMiB = 1500;
}

void TestViewerConfig::actionTableHoldsTwentyCommands()
{
    QCOMPARE(Config::actionIds().size(), 20);
    QVERIFY(Config::action("Config::changeBgColorMode"));
    // An unknown name gives a null pointer, so callers must test the result before using it.
    QVERIFY(!Config::action("NoSuchAction"));
    // The lookup name and the displayed text differ, Widget against Window; the name is also what
    // shortcut files refer to.
    QCOMPARE(Config::action("FitWidgetWidth")->text, QString("Setting Scale Mode: Fit Window Width"));
    QCOMPARE(Config::action("AlignCenterCenter")->text, QString("Setting Align Mode: Align Center"));
    QCOMPARE(Config::action("NoAntialias")->text, QString("Setting Antialias Mode: Never Using"));
}

void TestViewerConfig::choosingTheActiveModeWritesTheDefault()
{
    Config *c = Config::instance();
    writeText(Config::settingsFilePath(), "[Effect]\nScaleMode=2\nAlignMode=0\n");
    // An action compares its mode with the value in memory, so the file must be loaded before it
    // runs. Scale mode 2 is active here, and choosing it again writes the default 0.
    c->initConfigValue();
    QVERIFY(Config::action("FitWidgetWidth")->execute());
    QCOMPARE(storedInt("Effect/ScaleMode"), 0);
    QVERIFY(Config::action("AlignLeftTop")->execute());
    // Top left is align mode 0 and active, so choosing it writes the default 4, not 0.
    QCOMPARE(storedInt("Effect/AlignMode"), 4);

    writeText(Config::settingsFilePath(), "[Effect]\nScaleMode=0\n");
    c->initConfigValue();
    QVERIFY(Config::action("FitWidgetWidth")->execute());
    // Now mode 0 is active, so the same action writes its own mode 2.
    QCOMPARE(storedInt("Effect/ScaleMode"), 2);
}

void TestViewerConfig::quickTogglesWriteTheSameValue()
{
    Config *c = Config::instance();
    writeText(Config::settingsFilePath(), "[Effect]\nEnableBgColor=true\n");
    c->initConfigValue();
    // Both calls find true in memory and write the opposite, so the second repeats false instead
    // of switching back.
    c->changeBgColorMode();
    c->changeBgColorMode();
    // Memory follows the file only through the watcher, which has not reported yet.
    QCOMPARE(QSettings(Config::settingsFilePath(), QSettings::IniFormat).value("Effect/EnableBgColor").toBool(),
             false);
}

void TestViewerConfig::successiveActionsReachMemoryThroughTheWatcher()
{
    Config *c = Config::instance();
    writeText(Config::settingsFilePath(), "[Effect]\nScaleMode=0\n");
    QTRY_COMPARE(c->scaleMode, 0);
    // The comparison above passes at once if memory already held 0. This wait gives the watcher
    // time to report the write, so that a late report does not fall between the actions.
    QTest::qWait(50);

    QVERIFY(Config::action("FitWidgetHeight")->execute());
    // Each action decides by the mode in memory, so the test must see the new value before the
    // next one runs. The modes go 0, 3, 4, and the repeated choice of 4 returns to 0.
    QTRY_COMPARE(c->scaleMode, 3);
    QVERIFY(Config::action("ScaleToFitWidget")->execute());
    QTRY_COMPARE(c->scaleMode, 4);
    QVERIFY(Config::action("ScaleToFitWidget")->execute());
    QTRY_COMPARE(c->scaleMode, 0);
}

// A full disk while a choice is saved keeps the file as it was, never a cut one.
void TestViewerConfig::fullDiskKeepsTheConfiguration()
{
    Config *c = Config::instance();
    const QString path = Config::settingsFilePath();
    const QByteArray before = "[Effect]\nScaleMode=2\n";
    writeText(path, before);
    {
        // The limit leaves room for the 21 bytes of the old file plus 256, but not for 2000 bytes
        // of geometry. It ends with this block, so the save further down can succeed.
        const FileSizeLimit full(before.size() + 256);
        QVERIFY(full.isActive());
        c->saveGeometry(QByteArray(2000, 'g'));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    const QFileInfo info(path);
    // The pattern also finds files whose names begin with the settings file's name, so a leftover
    // temporary or lock file would fail the test.
    QCOMPARE(info.dir().entryList({info.fileName() + "*"}, QDir::Files), QStringList{info.fileName()});
    c->saveGeometry(QByteArray(2000, 'g'));
    QSettings stored(path, QSettings::IniFormat);
    // The same save without the limit must store the geometry and keep the scale mode that was
    // there before.
    QCOMPARE(stored.value("geometry").toByteArray(), QByteArray(2000, 'g'));
    QCOMPARE(stored.value("Effect/ScaleMode").toInt(), 2);
}

void TestViewerConfig::shortcutFile_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("actions");

    QTest::newRow("first duplicate wins")
        << QByteArray("<shortcuts><shortcut><keys>W</keys><action>FitWidgetWidth</action></shortcut>"
                      "<shortcut><keys>W</keys><action>KeepImageSize</action></shortcut></shortcuts>")
        << QStringList{"W"} << QStringList{"FitWidgetWidth"};
    // Shortcut elements count only as direct children of the root. The root's own name is free, as
    // the rows with s show.
    QTest::newRow("nested one level too deep")
        << QByteArray("<shortcuts><group><shortcut><keys>W</keys><action>FitWidgetWidth</action></shortcut>"
                      "</group></shortcuts>")
        << QStringList{} << QStringList{};
    // The two CDATA pieces join across the comment into Ctrl+K.
    QTest::newRow("cdata around a comment")
        << QByteArray("<s><shortcut><keys><![CDATA[Ctrl+]]><!-- x --><![CDATA[K]]></keys>"
                      "<action>NoAntialias</action></shortcut></s>")
        << QStringList{"Ctrl+K"} << QStringList{"NoAntialias"};
    // Empty keys or a missing action drop the entry. The third one has two actions, and the first
    // of them counts.
    QTest::newRow("incomplete entries skipped")
        << QByteArray("<s><shortcut><keys></keys><action>KeepImageSize</action></shortcut>"
                      "<shortcut><keys>A</keys></shortcut>"
                      "<shortcut><keys>B</keys><action>AlignLeftTop</action><action>x</action></shortcut></s>")
        << QStringList{"B"} << QStringList{"AlignLeftTop"};
    // The failed parse must leave an empty table, so the B loaded by the row before has to be gone
    // as well.
    QTest::newRow("not well-formed") << QByteArray("<s><shortcut><keys>W</keys>") << QStringList{}
                                     << QStringList{};
}

void TestViewerConfig::shortcutFile()
{
    QFETCH(QByteArray, xml);
    writeText(Config::shortcutFilePath(), xml);
    Config::instance()->loadShortcuts();
    // A reference, so the table seen after addShortcut() below is the live one and not a copy from
    // before.
    const QMap<QString, QString> &table = Config::shortcutTable();
    // QMap sorts by key and gives its values in the same order, so the two expected lists match
    // item by item.
    QTEST(QStringList(table.keys()), "keys");
    QTEST(QStringList(table.values()), "actions");
    if (!table.isEmpty()) {
        const QString first = table.firstKey();
        const QString action = table.first();
        // A key already taken is refused and keeps its action, the same rule that makes the first
        // duplicate in a file win.
        QVERIFY(!Config::addShortcut(first, "Other"));
        QCOMPARE(table.value(first), action);
    }
}

void TestViewerConfig::handEditsAreFollowed()
{
    Config *c = Config::instance();
    QTest::qWait(50); // let earlier reports settle
    QSignalSpy changed(c, &Config::configChanged);
    writeText(Config::shortcutFilePath(),
              "<s><shortcut><keys>Ctrl+F</keys><action>ScaleToFitWidget</action></shortcut></s>");
    QTRY_COMPARE(Config::shortcutTable().value("Ctrl+F"), QString("ScaleToFitWidget"));
    // Reloading the shortcuts must not report a changed configuration; only the settings file does
    // that.
    QCOMPARE(changed.count(), 0);

    writeText(Config::settingsFilePath(), "[AutoPlay]\nTimerInterval=9\n");
    QTRY_COMPARE(c->timerInterval, 9);
    // At least one, because the watcher may report a single write more than once.
    QVERIFY(changed.count() >= 1);
}

void TestViewerConfig::xmlReaderCursor()
{
    QXmlGet xml;
    QVERIFY(xml.setContent("<r><a>1</a><b>x</b><a>2</a><c><a>inner</a></c></r>"));
    // At the top level there is nothing to rise to, so the call fails.
    QVERIFY(!xml.rise());

    QVERIFY(xml.findNext("a"));
    QCOMPARE(xml.getString(), QString("1"));
    QVERIFY(xml.findNext("a"));
    QCOMPARE(xml.getString(), QString("2"));
    // The search covers one level, so the a inside c is not found. The failure also resets the
    // search, and the next call starts again at the first a.
    QVERIFY(!xml.findNext("a"));
    QVERIFY(xml.findNext("a"));
    QCOMPARE(xml.getString(), QString("1"));

    QVERIFY(xml.find("c"));
    // find() only places the cursor on c; descend() makes its children the level that is searched.
    xml.descend();
    QVERIFY(xml.find("a"));
    QCOMPARE(xml.getString("none"), QString("inner"));
    QVERIFY(xml.rise());
    // After rising, the cursor is on c again and the search goes on from there. Both outer a
    // elements come before c, so nothing is found.
    QVERIFY(!xml.findNext("a"));
    QVERIFY(!xml.find("missing"));
    // After a failed find() no element is current, so getString() returns the default it is given.
    QCOMPARE(xml.getString("default"), QString("default"));

    QXmlGet missing;
    QVERIFY(!missing.load(QDir::temp().filePath("no-such-file.xml")));

    // A document that does not parse leaves the cursor where it was.
    QString message;
    int line = 0;
    QVERIFY(!xml.setContent("<r>\n<a>lost</r>", &message, &line));
    QVERIFY(!message.isEmpty());
    // The line counts from 1 and is that of the closing tag that does not match.
    QCOMPARE(line, 2);
    // The old document is still loaded and the search still works at its top level, as the walk
    // down to inner shows.
    QVERIFY(xml.find("c"));
    xml.descend();
    QVERIFY(xml.find("a"));
    QCOMPARE(xml.getString(), QString("inner"));
}

// What an element's text reads as depends on its first child node.
void TestViewerConfig::xmlText_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("text");
    // White space around real text is kept, while text of nothing but white space, further down,
    // reads as the default.
    QTest::newRow("text") << QByteArray("<r><a>\n Ctrl+F \n</a></r>") << "\n Ctrl+F \n";
    QTest::newRow("references") << QByteArray("<r><a>a &amp; &#66; &lt;</a></r>") << "a & B <";
    // The declared entity is replaced and joined with the text on both sides.
    QTest::newRow("declared entity") << QByteArray("<!DOCTYPE r [<!ENTITY e 'EE'>]><r><a>x&e;y</a></r>") << "xEEy";
    // Starting with plain text, the value ends at the next node of another kind: a comment, an
    // element or a CDATA section. What follows is not read.
    QTest::newRow("text before a comment") << QByteArray("<r><a>t<!--c-->u</a></r>") << "t";
    QTest::newRow("text before an element") << QByteArray("<r><a>x <b>in</b> y</a></r>") << "x ";
    QTest::newRow("text before CDATA") << QByteArray("<r><a>y<![CDATA[z]]></a></r>") << "y";
    // Starting with CDATA, the CDATA pieces are joined and the plain text between them is left
    // out, giving xz.
    QTest::newRow("CDATA pieces") << QByteArray("<r><a><![CDATA[x]]>y<![CDATA[z]]></a></r>") << "xz";
    // An empty or blank CDATA section counts as a value and is returned as it stands, unlike blank
    // plain text.
    QTest::newRow("empty CDATA") << QByteArray("<r><a><![CDATA[]]></a></r>") << "";
    QTest::newRow("blank CDATA") << QByteArray("<r><a><![CDATA[  ]]></a></r>") << "  ";
    QTest::newRow("blank") << QByteArray("<r><a> \t </a></r>") << "default";
    QTest::newRow("empty") << QByteArray("<r><a/></r>") << "default";
    // A comment, an instruction or an element in first place gives the default, even if text
    // follows it.
    QTest::newRow("comment first") << QByteArray("<r><a><!--c-->t</a></r>") << "default";
    QTest::newRow("instruction first") << QByteArray("<r><a><?pi x?>t</a></r>") << "default";
    QTest::newRow("element first") << QByteArray("<r><a>\n <b>t</b></a></r>") << "default";
}

void TestViewerConfig::xmlText()
{
    QFETCH(QByteArray, xml);
    QXmlGet reader;
    QVERIFY(reader.setContent(xml));
    QVERIFY(reader.find("a"));
    QTEST(reader.getString("default"), "text");
}

void TestViewerConfig::xmlDeclaration_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("standalone");
    // Without a declaration the version and encoding are empty and standalone is false, the same
    // result as an explicit no.
    QTest::newRow("none") << QByteArray("<r/>") << QString() << QString() << false;
    QTest::newRow("single quotes") << QByteArray("<?xml version='1.0' encoding='UTF-8' standalone='yes'?><r/>")
                                   << "1.0" << "UTF-8" << true;
    QTest::newRow("double quotes") << QByteArray("<?xml version=\"1.0\" standalone=\"no\"?><r/>") << "1.0"
                                   << QString() << false;
}

void TestViewerConfig::xmlDeclaration()
{
    QFETCH(QByteArray, xml);
    QTemporaryDir dir;
    const QString path = dir.filePath("d.xml");
    writeText(path, xml);
    QXmlGet reader;
    // Goes through load() and a real file, where the other reader tests pass their XML to
    // setContent().
    QVERIFY(reader.load(path));
    QTEST(reader.xmlVersion(), "version");
    QTEST(reader.xmlEncoding(), "encoding");
    QTEST(reader.isStandalone(), "standalone");
}

void TestViewerConfig::sizeTextUnits_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0 B";
    // The unit changes only above 1024 of the smaller one: 1024 stays in bytes, while 1025 / 1024
    // rounds to 1.00 KB. The same holds at 1 MiB, which still reads as 1024.00 KB.
    QTest::newRow("1024") << qint64(1024) << "1024 B";
    QTest::newRow("1025") << qint64(1025) << "1.00 KB";
    QTest::newRow("1 MiB") << qint64(1048576) << "1024.00 KB";
    QTest::newRow("1 MiB + 1") << qint64(1048577) << "1.00 MB";
    // The factor is a qint64 because the product, 3221225472, does not fit into a 32-bit int.
    QTest::newRow("3 GiB") << qint64(3) * 1073741824 << "3.00 GB";
}

void TestViewerConfig::sizeTextUnits()
{
    QFETCH(qint64, bytes);
    QTEST(sizeText(bytes), "text");
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included below,
// after the definition.
QTEST_MAIN(TestViewerConfig)
#include "tst_viewer_config.moc"
