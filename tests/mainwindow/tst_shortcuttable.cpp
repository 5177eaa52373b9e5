/*
 * Checks the shortcut table without a window: key text is parsed into modifiers and a key code,
 * key events are matched to function indexes, and the JSON user file is loaded, completed and
 * written back. The file tests hand loadShortcutKeyFile a path in one shared temporary folder,
 * then compare what it left in the model, in the table and on disk. Each test function uses file
 * names of its own, so the tests do not feed one another. The helpers read the saved file
 * independently of the table, so a writing error cannot hide behind a matching reading error.
 */
#include "CObjectListModel.h"
#include "ShortcutModifiers.h"
#include "TestHelpers.h"
#include "ShortcutKeyTable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened or parsed gives an empty object, so the caller's comparison fails
// instead of the helper.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Returns the key of the first entry with this function. The marker text tells a missing entry
// from one whose key is empty.
QString keyOf(const QJsonObject &root, const QString &function)
{
    for (const QJsonValue &v : root.value(QStringLiteral("list")).toArray())
        if (v.toObject().value(QStringLiteral("function")).toString() == function)
            return v.toObject().value(QStringLiteral("key")).toString();
    return QStringLiteral("<none>");
}

int modelRow(const CObjectListModel &model, const QString &function)
{
    return model.findItem(QStringLiteral("function"), function);
}

} // namespace

class TestShortcutTable : public QObject
{
    Q_OBJECT
private slots:
    void parseKeyText_data();
    void parseKeyText();
    void matchKeyEvent_data();
    void matchKeyEvent();
    void firstAndSecondStart();
    void olderVersionKeepsUserKeys();
    void unknownFunctionBindsNothing();
    void badUserFileStartsFresh_data();
    void badUserFileStartsFresh();
    void unwritableFileStaysUnchanged();

private:
    QTemporaryDir m_dir;
};

void TestShortcutTable::parseKeyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("key");
    QTest::newRow("alt ctrl G") << "Alt+Ctrl+G" << (Alt | Ctrl) << int('G');
    QTest::newRow("shift F3") << "Shift+F3" << Shift << int(Qt::Key_F3);
    QTest::newRow("F12") << "F12" << 0 << int(Qt::Key_F12);
    // With Shift the parsed code is that of the shifted character: ] becomes 125, which is '}'.
    // Without Shift, [ stays 91.
    QTest::newRow("shift brace") << "Shift+Ctrl+]" << (Shift | Ctrl) << 125;
    QTest::newRow("bracket") << "Ctrl+[" << Ctrl << 91;
    QTest::newRow("semicolon") << "Alt+Ctrl+;" << (Alt | Ctrl) << 59;
    QTest::newRow("delete") << "Delete" << 0 << int(Qt::Key_Delete);
    // Enter in a text means the main Return key, not the keypad's Key_Enter; the matching rows
    // below keep the two apart as well.
    QTest::newRow("enter") << "Ctrl+Enter" << Ctrl << int(Qt::Key_Return);
    // Nothing follows the plus, so the key is 0 while the modifier is still reported.
    QTest::newRow("nothing") << "Ctrl+" << Ctrl << 0;
    // The first plus separates and the second is the key itself, code 43.
    QTest::newRow("two plus") << "Ctrl++" << Ctrl << 43;
    // The text holds both 1 and 9; the higher digit is the one taken.
    QTest::newRow("highest digit") << "Ctrl+19" << Ctrl << int('9');
}

void TestShortcutTable::parseKeyText()
{
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(int, key);
    const ShortcutKey parsed = ShortcutKeyTable::parseKeyText(text);
    QCOMPARE(parsed.modifiers, modifiers);
    QCOMPARE(parsed.key, key);
}

void TestShortcutTable::matchKeyEvent_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("index");
    // The keypad bit does not stop a digit, plus or minus from matching, but Key_Enter with that
    // bit finds nothing.
    QTest::newRow("keypad 1") << int('1') << (Ctrl | Keypad) << 1;
    QTest::newRow("save as") << int('S') << (Shift | Ctrl) << 29;
    QTest::newRow("keypad plus") << int('+') << (Ctrl | Keypad) << 21;
    QTest::newRow("keypad minus") << int('-') << (Ctrl | Keypad) << 22;
    QTest::newRow("keypad enter keeps keypad bit") << int(Qt::Key_Enter) << (Ctrl | Keypad) << -1;
    QTest::newRow("return") << int(Qt::Key_Return) << Ctrl << 44;
    QTest::newRow("redo") << int('Y') << Ctrl << 18;
    QTest::newRow("redo with shift") << int('Z') << (Shift | Ctrl) << 20;
    // Code 123 is '{', which is what a press of [ with Shift delivers.
    QTest::newRow("brace") << 123 << (Shift | Ctrl) << 32;
    QTest::newRow("bound twice, lower wins") << int('K') << Ctrl << 4;
    QTest::newRow("unbound") << int('K') << Alt << -1;
}

void TestShortcutTable::matchKeyEvent()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, index);
    CObjectListModel model;
    ShortcutKeyTable table;
    // The first row finds no file and the load creates one; later rows load that same file.
    table.loadShortcutKeyFile(&model, m_dir.filePath(QStringLiteral("match.json")));
    table.setFunctionKey(QStringLiteral("Ctrl+K"), QStringLiteral("FUNC_COPY"));
    // Copy and paste now share Ctrl+K, so the row for K must give 4, the index of copy.
    table.setFunctionKey(QStringLiteral("Ctrl+K"), QStringLiteral("FUNC_PASTE"));
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(table.matchKeyEvent(&event), index);
}

void TestShortcutTable::firstAndSecondStart()
{
    const QString user = m_dir.filePath(QStringLiteral("first.json"));
    CObjectListModel model;
    ShortcutKeyTable table;
    table.loadShortcutKeyFile(&model, user);
    QJsonObject saved = readJson(user);
    QCOMPARE(saved.value(QStringLiteral("version")).toString(), QStringLiteral("230413"));
    QCOMPARE(saved.value(QStringLiteral("list")).toArray().size(), 46);
    QCOMPARE(model.length(), 46);
    QCOMPARE(model.get(0).value(QStringLiteral("display_command")).toString(), QStringLiteral("IDS_SHORTCUTS_ZOOM"));
    // The key expected here differs from the one after the second load: the first start stores
    // Alt+Ctrl+H, and loading that file again turns it into Ctrl+; in the file, the model and the
    // table.
    QCOMPARE(keyOf(saved, QStringLiteral("FUNC_HIDE_GUIDE")), QStringLiteral("Alt+Ctrl+H"));

    ShortcutKeyTable second;
    second.loadShortcutKeyFile(&model, user);
    QCOMPARE(keyOf(readJson(user), QStringLiteral("FUNC_HIDE_GUIDE")), QStringLiteral("Ctrl+;"));
    QCOMPARE(model.get(modelRow(model, QStringLiteral("FUNC_HIDE_GUIDE"))).value(QStringLiteral("key")).toString(),
             QStringLiteral("Ctrl+;"));
    // The table's keys are held by function index, and 10 is the index of FUNC_HIDE_GUIDE.
    QCOMPARE(second.keys().value(10), ShortcutKeyTable::parseKeyText(QStringLiteral("Ctrl+;")));
}

void TestShortcutTable::olderVersionKeepsUserKeys()
{
    const QString user = m_dir.filePath(QStringLiteral("old.json"));
    TestHelpers::writeBytes(user, R"({"version":"1","list":[{"function":"FUNC_COPY","key":"Ctrl+K","name":"COPY"}]})");
    CObjectListModel model;
    ShortcutKeyTable table;
    table.loadShortcutKeyFile(&model, user);
    // The file has one row, so the other 45 must come from the built-in list, while the user's
    // Ctrl+K for copy is kept and the version is raised.
    QCOMPARE(model.length(), 46);
    QCOMPARE(model.get(modelRow(model, QStringLiteral("FUNC_COPY"))).value(QStringLiteral("key")).toString(),
             QStringLiteral("Ctrl+K"));
    QKeyEvent event(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(table.matchKeyEvent(&event), 4);
    const QJsonObject saved = readJson(user);
    QCOMPARE(saved.value(QStringLiteral("version")).toString(), QStringLiteral("230413"));
    QCOMPARE(keyOf(saved, QStringLiteral("FUNC_COPY")), QStringLiteral("Ctrl+K"));
}

void TestShortcutTable::unknownFunctionBindsNothing()
{
    const QString user = m_dir.filePath(QStringLiteral("unknown.json"));
    TestHelpers::writeBytes(user, R"({"version":"230413","list":[
        {"function":"FUNC_ZOOM_PAGE_FULL","key":"Ctrl+0","name":"ZOOM"},
        {"function":"FUNC_NOT_THERE","key":"Ctrl+K","name":"X"}]})");
    CObjectListModel model;
    ShortcutKeyTable table;
    table.loadShortcutKeyFile(&model, user);
    // The user's two rows, then the built-in functions the file lacks, with their keys.
    QCOMPARE(model.length(), 47);
    QCOMPARE(model.get(1).value(QStringLiteral("function")).toString(), QStringLiteral("FUNC_NOT_THERE"));
    QKeyEvent redo(QEvent::KeyPress, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(table.matchKeyEvent(&redo), 18);
    QCOMPARE(keyOf(readJson(user), QStringLiteral("FUNC_REDO")), QStringLiteral("Ctrl+Y"));
    QKeyEvent zero(QEvent::KeyPress, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(table.matchKeyEvent(&zero), 0);
    QKeyEvent k(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    // The unknown function keeps its row in the model but has no index, so its key matches
    // nothing.
    QCOMPARE(table.matchKeyEvent(&k), -1);
    // An unknown name must not fall back to index 0, which would take Ctrl+0 away from the zoom
    // function.
    table.setFunctionKey(QStringLiteral("Ctrl+M"), QStringLiteral("FUNC_NOT_THERE"));
    QCOMPARE(table.matchKeyEvent(&zero), 0);

    // The row round-trips through the writer.
    table.saveShortcutKeyFile(user, &model);
    // The file is written from the model, which setFunctionKey did not touch, so Ctrl+K is saved
    // and not Ctrl+M.
    QCOMPARE(keyOf(readJson(user), QStringLiteral("FUNC_NOT_THERE")), QStringLiteral("Ctrl+K"));
}

void TestShortcutTable::badUserFileStartsFresh_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("garbage") << QByteArray("\x01\x02not json");
    QTest::newRow("truncated") << QByteArray(R"({"version":"230413","list":[{"function":)");
    // This row is valid JSON, but the version is a number and the list an object, so a check for
    // parse errors alone would let it through.
    QTest::newRow("wrong types") << QByteArray(R"({"version":230413,"list":{"a":1}})");
}

void TestShortcutTable::badUserFileStartsFresh()
{
    QFETCH(QByteArray, bytes);
    const QString user = m_dir.filePath(QStringLiteral("bad.json"));
    // The bytes are written anew for each row, because the load replaces the bad file with a good
    // one.
    TestHelpers::writeBytes(user, bytes);
    CObjectListModel model;
    ShortcutKeyTable table;
    table.loadShortcutKeyFile(&model, user);
    QCOMPARE(model.length(), 46);
    QCOMPARE(readJson(user).value(QStringLiteral("list")).toArray().size(), 46);
}

void TestShortcutTable::unwritableFileStaysUnchanged()
{
    CObjectListModel model;
    ShortcutKeyTable table;
    // A folder in the file's place cannot be replaced.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked.json"));
    QVERIFY(QDir().mkpath(blocked));
    // ignoreMessage also demands the warning: the test fails if it never comes. The model must
    // still be filled although nothing could be saved.
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    table.loadShortcutKeyFile(&model, blocked);
    QCOMPARE(model.length(), 46);
    QVERIFY(QFileInfo(blocked).isDir());

    // A user who can write to /root is not held back by the permissions set below. The blocked
    // folder case above has been checked by then.
    if (QFileInfo(QStringLiteral("/root")).isWritable())
        QSKIP("file permissions do not bind this user");
    const QString folder = m_dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString user = folder + QStringLiteral("/shortcutkey-v2.json");
    const QByteArray old(R"({"version":"1","list":[]})");
    TestHelpers::writeBytes(user, old);
    // The folder loses its write permission too, since a file can be replaced by renaming another
    // over it, which needs rights on the folder and not on the file.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(user, QFileDevice::ReadOwner);
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    table.loadShortcutKeyFile(&model, user);
    QFile file(user);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    // The folder needs its write permission back before m_dir can delete its contents.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QTEST_MAIN(TestShortcutTable)
#include "tst_shortcuttable.moc"
