/*
 * Exercises the file cipher first and then the store built on it. The cipher tests pin the stored
 * byte layout, the flag bits and the error codes, since files already on disk depend on them. The
 * store tests write real files into temporary folders, then read them back through the store and
 * also decipher them directly with the account key. That second route shows what is really on
 * disk, such as a password that must not be there. The last tests cover the secret store plug-in
 * and the keys read from settings, which every earlier test expects to be the built-in ones.
 */
#include "CFileCipher.h"
#include "EncryptedFileStore.h"
#include "PlatformPaths.h"
#include "PluginLibrary.h"
#include "SecretKeychain.h"

#include <QtTest>

// Qt Test runs the private slots in the order declared here and calls each _data slot just before
// its namesake. keysFromSettings writes a settings file that changes the data key, so it stands
// last and removes the file when it is done.
class TestEncryptedFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void roundTrips_data();
    void roundTrips();
    void flagsByte_data();
    void flagsByte();
    void refusals_data();
    void refusals();
    void hashFieldIsRead();
    void noKeySet();
    void dataFiles();
    void rememberedLogin();
    void olderRecordLosesItsPassword();
    void rememberedLoginFailures();
    void theSecretStoreClientIsAPlugIn();
    void keysFromSettings();

private:
    // Lives as long as the test object because the path is handed to PlatformPaths for the whole
    // run. The folder is deleted with the object.
    QTemporaryDir m_appDir;
};

void TestEncryptedFiles::initTestCase()
{
    QVERIFY(m_appDir.isValid());
    // Points the program at an empty folder, so no setting.ini is found and the keys stay built in
    // until keysFromSettings writes one.
    PlatformPaths::setApplicationDirForTesting(m_appDir.path());
}

void TestEncryptedFiles::roundTrips_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("short") << QByteArray("abc");
    QTest::newRow("json") << QByteArray(R"({"list":[1,2,3],"name":"mask"})");
    QTest::newRow("repetitive") << QByteArray(4000, 'x');
    // 73 is odd, so each run of 256 steps meets every byte value once, zero included: i = 0 gives
    // 0, i = 1 gives 73, i = 4 gives 292 & 0xFF = 36. Code that stopped at a zero byte would fail
    // here.
    QByteArray binary;
    for (int i = 0; i < 1000; ++i)
        binary.append(char((i * 73) & 0xFF));
    QTest::newRow("binary") << binary;
}

void TestEncryptedFiles::roundTrips()
{
    QFETCH(QByteArray, plain);
    CFileCipher cipher(0x1122334455667788ULL);
    const QByteArray a = cipher.encrypt(plain);
    QCOMPARE(cipher.decrypt(a), plain);
    QCOMPARE(cipher.lastError(), int(CFileCipher::ErrorNoError));
    // The random first byte changes every byte after it through the chaining.
    bool differs = false;
    // One repeat could draw the same random byte as the first run and come out equal, so up to 16
    // are tried and one difference is enough.
    for (int i = 0; i < 16 && !differs; ++i)
        differs = cipher.encrypt(plain) != a;
    QVERIFY(differs);
}

void TestEncryptedFiles::flagsByte_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("size");
    // The sum spells out the layout: two header bytes (version and flags), one random byte, a
    // two-byte checksum and the five bytes of "hello", 10 in all. Flag 0x02 marks the checksum.
    QTest::newRow("short text") << QByteArray("hello") << 0x02 << 2 + 1 + 2 + 5;
    // 0x03 is the checksum flag plus 0x01 for compression. The compressed length is not pinned, so
    // -1 asks only for a result shorter than the input.
    QTest::newRow("long repetitive text") << QByteArray(2000, 'a') << 0x03 << -1;
}

void TestEncryptedFiles::flagsByte()
{
    QFETCH(QByteArray, plain);
    QFETCH(int, flags);
    QFETCH(int, size);
    CFileCipher cipher(42);
    const QByteArray c = cipher.encrypt(plain);
    QCOMPARE(int(c.at(0)), 3);
    QCOMPARE(int(c.at(1)), flags);
    if (size >= 0)
        QCOMPARE(c.size(), size);
    else
        QVERIFY(c.size() < plain.size());
}

// Offsets follow the layout in flagsByte_data: 0 is the version, 2 the random byte, 3 and 4 the
// checksum, and 9 lies in the payload, which starts at 5. The value column is used only by the
// version row.
void TestEncryptedFiles::refusals_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<char>("value");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("debugText");
    QTest::newRow("version 2") << 0 << char(2) << int(CFileCipher::ErrorUnknownVersion)
                               << "Invalid version or not a cyphertext.";
    QTest::newRow("first body byte") << 2 << char(0) << int(CFileCipher::ErrorIntegrityFailed) << QString();
    QTest::newRow("checksum byte") << 4 << char(0) << int(CFileCipher::ErrorIntegrityFailed) << QString();
    QTest::newRow("payload byte") << 9 << char(0) << int(CFileCipher::ErrorIntegrityFailed) << QString();
}

void TestEncryptedFiles::refusals()
{
    QFETCH(int, offset);
    QFETCH(char, value);
    QFETCH(int, error);
    QFETCH(QString, debugText);
    CFileCipher cipher(0xABCDEF);
    QByteArray c = cipher.encrypt("tamper with me");
    // Flip the byte so that it always changes, whatever it held.
    c[offset] = char(offset == 0 ? value : c.at(offset) ^ 0x5A);
    // The expected warning has to be announced before the call. QtTest also fails the test if the
    // announced message never comes, so this checks that it is printed.
    if (!debugText.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, debugText.toLatin1().constData());
    QVERIFY(cipher.decrypt(c).isEmpty());
    QCOMPARE(cipher.lastError(), error);

    // The two keys differ only in their lowest bit. A wrong key has no error of its own; it shows
    // up as a failed integrity check.
    CFileCipher other(0xABCDEE);
    QVERIFY(other.decrypt(cipher.encrypt("other key")).isEmpty());
    QCOMPARE(other.lastError(), int(CFileCipher::ErrorIntegrityFailed));
    // A header without a body must give an empty result.
    QVERIFY(cipher.decrypt("\x03\x02").isEmpty());
}

void TestEncryptedFiles::hashFieldIsRead()
{
    // Compression is switched off because 300 equal bytes could otherwise set 0x01 as well; the
    // flags byte is then exactly 0x04, the hash flag. The reader is left at its default modes,
    // which shows that the integrity kind is taken from the file and not from the reader's
    // settings.
    CFileCipher writer(7);
    writer.setIntegrityMode(CFileCipher::ProtectionHash);
    writer.setCompressionMode(CFileCipher::CompressionNever);
    const QByteArray c = writer.encrypt(QByteArray(300, 'q'));
    QCOMPARE(int(c.at(1)), 0x04);
    QCOMPARE(CFileCipher(7).decrypt(c), QByteArray(300, 'q'));
}

void TestEncryptedFiles::noKeySet()
{
    CFileCipher cipher;
    QTest::ignoreMessage(QtWarningMsg, "No key set.");
    QVERIFY(cipher.encrypt("x").isEmpty());
    QCOMPARE(cipher.lastError(), int(CFileCipher::ErrorNoKeySet));
    // Each ignoreMessage call covers one message, so the warning is announced again for decrypt.
    QTest::ignoreMessage(QtWarningMsg, "No key set.");
    QVERIFY(cipher.decrypt("\x03\x02\x00\x00\x00").isEmpty());
}

void TestEncryptedFiles::dataFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("masks.dat");
    EncryptedFileStore store;
    // The text holds characters outside Latin-1, so a store that narrowed it to one byte per
    // character would not return it unchanged.
    const QString text = QString::fromUtf8(R"({"name":"遮罩 mask","n":1})");
    store.saveEncryptedData(path, text);
    QCOMPARE(store.decryptFileData(path), text);
    QVERIFY(store.decryptFileData(dir.filePath("missing")).isEmpty());
    // Written with the data key: the account key cannot read it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(CFileCipher(EncryptedFileStore::accountFileKey()).decrypt(f.readAll()).isEmpty());
    // Saving does not create missing folders; the call comes back and leaves no file.
    store.saveEncryptedData(dir.filePath("no/such/folder/x.dat"), text);
    QVERIFY(!QFileInfo::exists(dir.filePath("no/such/folder/x.dat")));
}

namespace {
// Every file the folder holds, as stored and as the account key deciphers it.
QByteArray everythingIn(const QString &folder)
{
    // Raw bytes and deciphered bytes are joined so that one search finds a password stored in
    // clear or under the account key. Hidden files and subfolders are included to catch leftover
    // temporary copies. A file that is no ciphertext adds just its raw bytes.
    QByteArray all;
    CFileCipher cipher(EncryptedFileStore::accountFileKey());
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        all += bytes + cipher.decrypt(bytes);
    }
    return all;
}
} // namespace

void TestEncryptedFiles::rememberedLogin()
{
    // The test session has no secret store: only the account is remembered.
    QVERIFY(!EncryptedFileStore::canKeepPasswords());
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    EncryptedFileStore store;
    const QString date = QDate::currentDate().toString("yyyyMMdd");
    QCOMPARE(store.getUserNameAndPwd(folder), QString());

    QCOMPARE(store.setAccountAndPwd(folder, "alice", "s3cret-Pw"), 0);
    // A record is name, 0x16, password, 0x16, date. With no password kept, the two separators
    // stand side by side.
    QCOMPARE(store.getUserNameAndPwd(folder), QString("alice\x16\x16") + date);
    QVERIFY(!everythingIn(folder).contains("s3cret-Pw"));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The account file must give group and others no access at all, while the owner can still
    // write it.
    QCOMPARE(QFile::permissions(folder + "peapinfo.bin") & others, QFile::Permissions());
    QVERIFY(QFile::permissions(folder + "peapinfo.bin") & QFile::WriteOwner);

    // Characters outside Latin-1 survive.
    const QString name = QString::fromUtf8("张三");
    QCOMPARE(store.setAccountAndPwd(folder, name, "pw"), 0);
    QCOMPARE(store.getUserNameAndPwd(folder), name + "\x16\x16" + date);

    // Records longer than 256 bytes read back.
    const QString longName(600, 'n');
    QCOMPARE(store.setAccountAndPwd(folder, longName, "pw"), 0);
    QCOMPARE(store.getUserNameAndPwd(folder), longName + "\x16\x16" + date);

    // An ASCII record keeps the byte form that the older writer produced.
    QCOMPARE(store.setAccountAndPwd(folder, "bob", "pw"), 0);
    QFile file(folder + "peapinfo.bin");
    QVERIFY(file.open(QIODevice::ReadOnly));
    CFileCipher cipher(EncryptedFileStore::accountFileKey());
    QCOMPARE(cipher.decrypt(file.readAll()), QString("bob\x16\x16" + date).toLatin1());
}

void TestEncryptedFiles::olderRecordLosesItsPassword()
{
    // An earlier version wrote the password into the file: read once, it leaves it.
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    QFile old(folder + "peapinfo.bin");
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The date is a separate literal because a hex escape takes every hex digit that follows;
    // written together, "\x16" would swallow 20240105.
    old.write(CFileCipher(EncryptedFileStore::accountFileKey()).encrypt("carol\x16old-Secret\x16" "20240105"));
    old.close();
    EncryptedFileStore store;
    // The first read still hands over the old password and rewrites the file without it. The
    // second read shows the field empty and the old date kept, not replaced by today's.
    QCOMPARE(store.getUserNameAndPwd(folder), QString("carol\x16old-Secret\x16" "20240105"));
    QVERIFY(!everythingIn(folder).contains("old-Secret"));
    QCOMPARE(store.getUserNameAndPwd(folder), QString("carol\x16\x16" "20240105"));
}

void TestEncryptedFiles::rememberedLoginFailures()
{
    QTemporaryDir dir;
    EncryptedFileStore store;
    // A folder that does not exist gives 1, where a successful save gives 0.
    QCOMPARE(store.setAccountAndPwd(dir.path() + "/missing/", "a", "b"), 1);
    QFile junk(dir.filePath("peapinfo.bin"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // Version and flags are valid here, so the record gets past the header and has to be refused
    // because of its body.
    junk.write("\x03\x02garbage");
    junk.close();
    QCOMPARE(store.getUserNameAndPwd(dir.path() + "/"), QString());
}

void TestEncryptedFiles::theSecretStoreClientIsAPlugIn()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    // Must come before the entry lookup below, since loading the plug-in may map that library.
    // Earlier tests have used the store by now, so this also shows that they did not pull it in.
    QVERIFY(!maps.readAll().contains("libqt5keychain"));
    const auto entry =
        PluginLibrary::entry<SecretKeychain::Entry>(SecretKeychain::PluginFile, SecretKeychain::EntryName);
    QVERIFY(entry);
    QVERIFY(entry());
    // Repeated calls hand out the same client object.
    QCOMPARE(entry(), entry());
}

void TestEncryptedFiles::keysFromSettings()
{
    const quint64 builtInData = EncryptedFileStore::dataFileKey();
    const quint64 builtInAccount = EncryptedFileStore::accountFileKey();
    QVERIFY(builtInData != builtInAccount);

    QDir(m_appDir.path()).mkpath("setting");
    {
        // The inner scope destroys the QSettings object, which writes the file to disk before the
        // keys are asked for again.
        QSettings ini(m_appDir.path() + "/setting/setting.ini", QSettings::IniFormat);
        ini.setValue("Cipher/DataFileKey", "0x0102030405060708");
    }
    // The key was already read once above, so the new value shows that settings are consulted
    // again on a later call. A key missing from the file keeps its built-in value.
    QCOMPARE(EncryptedFileStore::dataFileKey(), Q_UINT64_C(0x0102030405060708));
    QCOMPARE(EncryptedFileStore::accountFileKey(), builtInAccount);

    // The shipped settings carry the built-in values.
    QSettings shipped(qEnvironmentVariable("INKVANE_RUNTIME_DIR") + "/setting/setting.ini", QSettings::IniFormat);
    // Base 0 lets toULongLong accept the 0x prefix.
    QCOMPARE(shipped.value("Cipher/DataFileKey").toString().toULongLong(nullptr, 0), builtInData);
    QCOMPARE(shipped.value("Cipher/AccountFileKey").toString().toULongLong(nullptr, 0), builtInAccount);
    QFile::remove(m_appDir.path() + "/setting/setting.ini");
}

QTEST_GUILESS_MAIN(TestEncryptedFiles)
#include "tst_encryptedfiles.moc"
