/*
 * Checks how the user record is stored on disk and how the main window keeps it. The static path,
 * read and write functions are tried directly on files in a temporary folder; then window sessions
 * follow a change from setUserOperRecord through the change count into the saved file and back
 * into a second window. The failure tests make a write fail and look at the file and the count
 * together, since a change may be forgotten only once it is on disk.
 */
#include "MainWindowFixture.h"

#include "CUserRecordManage.h"
#include "FileSizeLimit.h"
#include "StartUp.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <QtTest>

class TestUserRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The full-disk check limits every file of the process: the QML loader's threads
        // must not be writing their cache then.
        qputenv("QML_DISABLE_DISK_CACHE", "1");
        prepareApplicationFolders();
        registerQmlTypes();
    }

    // Runs before each test and each data row. Without it a record saved by one test would be
    // loaded by the next window, whose change count would then start at 1 and not at the 0 that
    // mergeRules expects.
    void init() { QDir(userDataPath()).removeRecursively(); }

    void pathIsNamedAfterTheDataFolder()
    {
        // The trailing slash is needed, because the folder name is simply appended to this string.
        const QString data = m_dir.path() + QStringLiteral("/data/");
        QDir().mkpath(data);
        // Only the data folder exists at this point, so asking for the path must also create
        // user_record inside it.
        const QString path = CUserRecordManage::userRecordFilePath(data);
        const QString folder = data + QStringLiteral("user_record");
        QVERIFY(QDir(folder).exists());
        // The hash covers the folder path without a slash at its end. One folder therefore gives
        // one stable file name of 32 hex digits, and another data folder gives another.
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(folder.toLatin1(), QCryptographicHash::Md5).toHex());
        QCOMPARE(path, folder + QLatin1Char('/') + digest + QStringLiteral(".ur"));
        QCOMPARE(CUserRecordManage::userRecordFilePath(data), path);
        QVERIFY(CUserRecordManage::userRecordFilePath(m_dir.path() + QStringLiteral("/other/")) != path);
    }

    void fileLayoutRoundTrip()
    {
        const QString path = m_dir.filePath(QStringLiteral("round.ur"));
        // The 2 goes in as an int and can come back from JSON as another numeric type; the maps
        // still match because QVariant compares numbers by value.
        const QVariantMap record{{"signparam", QVariantMap{{"sign_shape_index", 2}, {"sign_color", "#ff00ff00"}}},
                                 {"localpic", QVariantMap{{"curdir", "/home/u/Pictures"}}}};
        QVERIFY(CUserRecordManage::writeRecordFile(path, record));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // qUncompress expects the length prefix itself, so it is given the whole file and not the
        // part after the fourth byte.
        const QByteArray text = qUncompress(bytes);
        // Four bytes of big-endian length, then a zlib stream of indented JSON.
        QCOMPARE(qFromBigEndian<quint32>(bytes.constData()), quint32(text.size()));
        // Offset 4 is the first byte after the prefix; 0x78 opens a zlib stream with the usual 32K
        // window.
        QCOMPARE(quint8(bytes.at(4)), quint8(0x78));
        QCOMPARE(text, QJsonDocument(QJsonObject::fromVariantMap(record)).toJson(QJsonDocument::Indented));

        QCOMPARE(CUserRecordManage::readRecordFile(path), record);
    }

    void damagedFilesGiveAnEmptyRecord_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray("not a record at all");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("json, not compressed") << QByteArray("{\"a\":{}}");
        // This row unpacks and parses, yet its root is an array and not an object, so it cannot
        // become a map.
        QTest::newRow("compressed array") << qCompress(QByteArray("[1,2]"));
        QTest::newRow("compressed non-json") << qCompress(QByteArray("hello"));
        QByteArray huge = qCompress(QByteArray("{}"));
        // Overwrites just the four prefix bytes and leaves a sound stream behind them. The claimed
        // size is 4026531840 bytes, more than a signed 32-bit length can hold, for a text of two.
        qToBigEndian<quint32>(0xF0000000u, huge.data());
        QTest::newRow("huge length prefix") << huge;
    }

    void damagedFilesGiveAnEmptyRecord()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(QStringLiteral("bad.ur"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing flushes the buffered bytes; the reader opens the path on its own and could
        // otherwise find an empty file.
        file.close();
        QString error;
        QCOMPARE(CUserRecordManage::readRecordFile(path, &error), QVariantMap());
        QVERIFY2(error.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(" is ")), qPrintable(error));
        // No record yet is not an error.
        QCOMPARE(
            CUserRecordManage::readRecordFile(m_dir.filePath(QStringLiteral("missing.ur")), &error), QVariantMap());
        // The variable still held the message of the damaged file, so a read without an error must
        // clear it.
        QCOMPARE(error, QString());
    }

    void mergeRules()
    {
        WindowSession session;
        CVDMainWindow *window = session.window.get();
        QCOMPARE(window->userRecordDirtyCount(), 0);

        // Merging works key by key inside a group: the second call replaces the index and leaves
        // the colour of the first in place.
        window->setUserOperRecord({{"signparam", QVariantMap{{"sign_shape_index", 0}, {"sign_color", "#ff123456"}}}});
        window->setUserOperRecord({{"signparam", QVariantMap{{"sign_shape_index", 2}}}});
        QCOMPARE(window->getUserOperRecord().value("signparam").toMap(),
                 (QVariantMap{{"sign_shape_index", 2}, {"sign_color", "#ff123456"}}));
        // The count goes up per call and not per value: three values were passed in two calls,
        // which makes 2.
        QCOMPARE(window->userRecordDirtyCount(), 2);

        window->setUserOperRecord({{"localpic", QVariantMap{{"curdir", "/p"}}}});
        // A text cannot be merged into a map, so the stored group stays as it was, but the call
        // still counts and takes the total from 3 to 4.
        window->setUserOperRecord({{"localpic", QStringLiteral("plain text")}});
        QCOMPARE(window->getUserOperRecord().value("localpic").toMap(), (QVariantMap{{"curdir", "/p"}}));
        QCOMPARE(window->userRecordDirtyCount(), 4);

        window->setUserOperRecord({});
        QCOMPARE(window->userRecordDirtyCount(), 4);
        QCOMPARE(window->property("userOperRecord").toMap(), window->getUserOperRecord());
    }

    void saveAndLoadThroughTheWindow()
    {
        QString path;
        {
            // The first window has to be gone before the second is built. Both live in one test
            // because init would delete the file between two.
            WindowSession session;
            CVDMainWindow *window = session.window.get();
            path = window->userRecordManage()->userRecordFilePath();
            // Nothing changed: nothing is written.
            QVERIFY(window->userRecordManage()->saveUserRecord());
            QVERIFY(!QFile::exists(path));

            window->setUserOperRecord({{"localpic", QVariantMap{{"curdir", m_dir.path()}}}});
            QVERIFY(window->userRecordManage()->saveUserRecord());
            QVERIFY(QFile::exists(path));
            QCOMPARE(window->userRecordDirtyCount(), 0);
        }
        {
            WindowSession session;
            CVDMainWindow *window = session.window.get();
            // The loaded record counts as one change and the folder is taken from it.
            QCOMPARE(window->userRecordDirtyCount(), 1);
            QCOMPARE(window->property("curDirectory").toString(), m_dir.path());
            QCOMPARE(window->getUserOperRecord().value("localpic").toMap().value("curdir").toString(), m_dir.path());
        }
    }

    void failedWriteKeepsTheChangeCount()
    {
        WindowSession session;
        CVDMainWindow *window = session.window.get();
        const QString path = window->userRecordManage()->userRecordFilePath();
        // A folder where the file should be: the write cannot succeed.
        QVERIFY(QDir().mkpath(path));
        window->setUserOperRecord({{"textparam", QVariantMap{{"font", "Sans"}}}});
        QVERIFY(!window->userRecordManage()->saveUserRecord());
        QCOMPARE(window->userRecordDirtyCount(), 1);
        // The failed save must not have replaced or removed what stood at the path.
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QDir(path).removeRecursively());
        // The retry has something to write only because the failure left the count at 1; at 0 it
        // would return true without creating a file.
        QVERIFY(window->userRecordManage()->saveUserRecord());
        QCOMPARE(window->userRecordDirtyCount(), 0);
        QCOMPARE(CUserRecordManage::readRecordFile(path).value("textparam").toMap().value("font").toString(),
                 QStringLiteral("Sans"));
    }

    // A disk that fills up during the write keeps the record that was there and the change.
    void fullDiskKeepsTheOldRecord()
    {
        // Must stay below the packed size of the second record. Its 64 digests of 32 bytes hold
        // 2048 bytes that compression cannot shrink, so the write runs into the limit.
        constexpr qint64 RoomLeft = 1024;
        WindowSession session;
        CVDMainWindow *window = session.window.get();
        const QString path = window->userRecordManage()->userRecordFilePath();
        window->setUserOperRecord({{"textparam", QVariantMap{{"font", "Sans"}}}});
        QVERIFY(window->userRecordManage()->saveUserRecord());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray before = saved.readAll();
        saved.close();
        // Hashes pack into no less than their own length.
        QString noise;
        for (int i = 0; i < 64; ++i)
            noise += QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex());
        window->setUserOperRecord({{"textparam", QVariantMap{{"font", noise}}}});
        bool written = true;
        {
            // The limit ends with this block, before the files are read and compared again.
            const FileSizeLimit full(RoomLeft);
            QVERIFY(full.isActive());
            written = window->userRecordManage()->saveUserRecord();
        }
        QVERIFY(!written);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), before);
        // The pattern also matches names that merely begin with the record's name, so a temporary
        // file left behind by the broken write would show up here.
        QCOMPARE(QDir(QFileInfo(path).path()).entryList({QFileInfo(path).fileName() + QLatin1Char('*')}, QDir::Files),
                 QStringList{QFileInfo(path).fileName()});
        QCOMPARE(window->userRecordDirtyCount(), 1);
    }

private:
    // Lasts as long as the test object, so init does not touch it; the folder is deleted with the
    // object.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestUserRecord)
#include "tst_userrecord.moc"
