// Shortcut editing as QML calls it on a headless window.
#include "MainWindowFixture.h"
#include "CVDMainWindow_p.h"
#include "ShortcutModifiers.h"

#include "BoxCloser.h"

#include "CObjectListModel.h"
#include "ShortcutKeyTable.h"

#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTimer>
#include <QtTest>

// Makes the implementation object d reachable, so the tests can read the shortcut model and key
// table and fill the change and delete queues directly.
class ShortcutWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
};

class TestShortcutEditing : public QObject
{
    Q_OBJECT

    std::unique_ptr<BasicWindowSession<ShortcutWindow>> m_session;
    ShortcutWindow *window() const { return m_session->window.get(); }
    QString legacyFile() const { return userDataPath() + QStringLiteral("shortcutkeydata.txt"); }

private slots:
    void initTestCase()
    {
        prepareApplicationFolders();
        // The user data folder is emptied before the window is built, so that keys stored by an
        // earlier run cannot change what the tests expect.
        QDir(userDataPath()).removeRecursively();
        registerQmlTypes();
        m_session = std::make_unique<BasicWindowSession<ShortcutWindow>>();
    }
    void cleanupTestCase() { m_session.reset(); }

    void display_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("ctrl A") << int(Qt::Key_A) << Ctrl << "Ctrl+A";
        QTest::newRow("all three") << int(Qt::Key_A) << (Alt | Shift | Ctrl) << "Alt+Shift+Ctrl+A";
        // In these rows a letter without Ctrl gives an empty text, while a function key is shown
        // even with no modifier.
        QTest::newRow("A alone") << int(Qt::Key_A) << 0 << "";
        QTest::newRow("Z without ctrl") << int(Qt::Key_Z) << Shift << "";
        QTest::newRow("F7") << int(Qt::Key_F7) << 0 << "F7";
        QTest::newRow("shift F12") << int(Qt::Key_F12) << Shift << "Shift+F12";
        // A shifted symbol is shown by the key it sits on, with Shift kept: '@' becomes 2 and '{'
        // becomes [. With Shift alone the text is empty.
        QTest::newRow("at sign") << int('@') << (Shift | Ctrl) << "Shift+Ctrl+2";
        QTest::newRow("exclamation, shift only") << int('!') << Shift << "";
        QTest::newRow("alt exclamation") << int('!') << (Alt | Shift | Ctrl) << "Alt+Shift+Ctrl+1";
        QTest::newRow("left brace") << int('{') << (Shift | Ctrl) << "Shift+Ctrl+[";
        // A plus from the main keys is shown as =, with or without Shift; the keypad bit keeps it
        // a plus, giving Ctrl++.
        QTest::newRow("plus") << int('+') << Ctrl << "Ctrl+=";
        QTest::newRow("shift plus") << int('+') << (Shift | Ctrl) << "Shift+Ctrl+=";
        QTest::newRow("keypad plus") << int('+') << (Ctrl | Keypad) << "Ctrl++";
        QTest::newRow("space") << int(Qt::Key_Space) << Ctrl << "";
        QTest::newRow("delete") << int(Qt::Key_Delete) << Ctrl << "";
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << "";
        QTest::newRow("arrow") << int(Qt::Key_Left) << Ctrl << "";
        QTest::newRow("other named") << int(Qt::Key_Home) << Ctrl << "";
    }

    void display()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QCOMPARE(window()->updateShortcutDisplay(key, modifiers), text);
        if (!text.isEmpty() && !(modifiers & Keypad)) {
            // What is shown parses back to what the matcher compares.
            const ShortcutKey parsed = ShortcutKeyTable::parseKeyText(text);
            // The key code is not compared, just the modifier bits that the text can spell:
            // Alt+Shift+Ctrl+A must give back all three.
            QCOMPARE(parsed.modifiers, modifiers & (Ctrl | Shift | Alt));
        }
    }

    void repetitionShowsTheBox()
    {
        BoxCloser closer;
        // A key already in use returns 1 and opens a box; a free one returns 0, so the count stays
        // at 1.
        QCOMPARE(window()->judgmentRepetition(QStringLiteral("Ctrl+C")), 1);
        QCOMPARE(closer.shown, 1);
        QCOMPARE(window()->judgmentRepetition(QStringLiteral("Alt+Shift+Ctrl+9")), 0);
        QCOMPARE(closer.shown, 1);
    }

    void shortcutSwitch()
    {
        window()->setShortcutEnabled(false);
        QVERIFY(!window()->getShortcutEnabled());
        window()->setShortcutEnabled(true);
        QVERIFY(window()->getShortcutEnabled());
    }

    void recordedKeyActsAndSurvivesARestart()
    {
        CObjectListModel *model = window()->d->m_shortcutsModel;
        // The same row number is used on the reloaded model below, which relies on the row order
        // surviving the file.
        const int row = model->findItem(QStringLiteral("function"), QStringLiteral("FUNC_COPY"));
        QVERIFY(row >= 0);
        window()->recordShortCutKey(row, QStringLiteral("Ctrl+K"));
        QCOMPARE(model->get(row, QStringLiteral("key")).toString(), QStringLiteral("Ctrl+K"));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(window()->d->m_shortcutRecords.matchKeyEvent(&press), 4);

        // A new model and table share nothing in memory with the window, so Ctrl+K must already
        // have been written to the file by recordShortCutKey.
        CObjectListModel reloaded;
        ShortcutKeyTable next;
        next.loadShortcutKeyFile(&reloaded);
        QCOMPARE(reloaded.get(row, QStringLiteral("key")).toString(), QStringLiteral("Ctrl+K"));
        QCOMPARE(next.matchKeyEvent(&press), 4);
        QVERIFY(!QFile::exists(userDataPath() + QStringLiteral("shortcutkeydata.json")));

        window()->recordShortCutKey(row, QStringLiteral("Ctrl+C"));
    }

    void legacyTextFile()
    {
        QFile::remove(legacyFile());
        // With no file, reading gives an empty string and a change must not create one.
        QCOMPARE(window()->readShortCutKeysData(12), QString());
        window()->changeShortCutKeysData(12, QStringLiteral("Ctrl+W"));
        QVERIFY(!QFile::exists(legacyFile()));

        {
            // The inner block closes the file, which flushes it, before the window reads and
            // rewrites it.
            QFile file(legacyFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
            // For number 12 the key is replaced and the field after it dropped, so quit goes and
            // extra stays. The bare 12 and the row for 3 must come through unchanged.
            file.write("12,Ctrl+Q,quit,extra\n3,Ctrl+B,b\n12\n");
        }
        window()->changeShortCutKeysData(12, QStringLiteral("Ctrl+W"));
        QCOMPARE(window()->readShortCutKeysData(12), QStringLiteral("Ctrl+W"));
        QFile file(legacyFile());
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QCOMPARE(file.readAll(), QByteArray("12,Ctrl+W,extra\n3,Ctrl+B,b\n12\n"));
    }

    void queues()
    {
        window()->recordShortCutKeyChange();
        window()->d->m_shortcutChanges.push_back(3);
        window()->d->m_shortcutDeletes.push_back("Ctrl+M");
        window()->d->m_shortcutChanges.push_back(4);
        // Pairs the oldest change with the oldest delete: 3 gets Ctrl+M, while 4 has no partner
        // and stays queued. The result is read from the legacy file, where legacyTextFile, run
        // just before, left a row for 3.
        window()->recordShortCutKeyChange();
        QCOMPARE(window()->readShortCutKeysData(3), QStringLiteral("Ctrl+M"));
        QCOMPARE(window()->d->m_shortcutChanges.size(), size_t(1));
        window()->deleteShortCutKeyChange();
        QVERIFY(window()->d->m_shortcutChanges.empty());
    }
};

QTEST_MAIN(TestShortcutEditing)
#include "tst_shortcutediting.moc"
