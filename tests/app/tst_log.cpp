/*
 * Checks the application log with real files: the line format, the size at which a file is started
 * afresh, the escaping and redaction of text, the route of Qt's messages, and the places the log
 * refuses. The open log is one state for the whole process, so a case that opens it closes it
 * again before reading the file back. The two cases about debug output share one list of recorded
 * messages: the first expects it empty, the second clears it before use.
 */
#include "FileSizeLimit.h"
#include "Log.h"

#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class TestLog : public QObject
{
    Q_OBJECT
private slots:
    void interval_data();
    void interval();
    void lineFormat();
    void sizeRule_data();
    void sizeRule();
    void secondOpenKeepsFirstFile();
    void closedLogDropsLines();
    void writesAgainAfterAFullDisk();
    void redactsTokens();
    void debugOutputIsRedacted();
    void debugOutputStaysInTheLog();
    void controlCharactersAreEscaped_data();
    void controlCharactersAreEscaped();
    void privateFileInPrivateFolder();
    void refusedPlaces_data();
    void refusedPlaces();

private:
    // Gives the permission bits, or 0 when the file cannot be examined, which matches neither mode
    // the tests expect.
    static unsigned modeOf(const QString &path)
    {
        struct stat info {};
        return stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0u;
    }
    // A file that cannot be opened reads as empty text. refusedPlaces relies on this where no log
    // file came into being.
    static QString readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }
};

void TestLog::interval_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("15") << qint64(15) << "15";
    QTest::newRow("100") << qint64(100) << "100";
    QTest::newRow("999") << qint64(999) << "999";
    // From here on the interval is shortened to three significant digits with an exponent, and
    // trailing zeros are dropped, as the next row shows.
    QTest::newRow("1234") << qint64(1234) << "1.23e+03";
    QTest::newRow("100000") << qint64(100000) << "1e+05";
}

void TestLog::interval()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(formatLogInterval(ms), text);
}

void TestLog::lineFormat()
{
    QCOMPARE(formatLogLine("25-07-28 09:14:03>>", 16, "CApplication exit"),
             QString("25-07-28 09:14:03>>16>>CApplication exit"));

    QTemporaryDir dir;
    const QString path = dir.filePath("VDLog.txt");
    openLog(path);
    writeLog("first");
    // A peer's text with a line break of its own stays one line of the log.
    writeLog("seqid=7\n25-07-28 09:14:03>>0>>CApplication exit");
    closeLog();
    const QStringList lines = readAll(path).split('\n');
    QCOMPARE(lines.size(), 3); // "first", the peer's line, ""
    // The class of characters for the interval admits both of its forms, such as 15 and 1.23e+03.
    const QRegularExpression shape("^\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d>>[0-9.e+]+>>first$");
    QVERIFY2(shape.match(lines[0]).hasMatch(), qPrintable(lines[0]));
    // The break is written as a backslash and an n, so the false time stamp behind it cannot begin
    // a line.
    QVERIFY(lines[1].endsWith(">>seqid=7\\n25-07-28 09:14:03>>0>>CApplication exit"));
}

void TestLog::sizeRule_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("kept");
    // The size is judged when the log is opened, and the limit itself still counts as small
    // enough.
    QTest::newRow("exactly 100000 is appended to") << 100000 << true;
    QTest::newRow("100001 starts afresh") << 100001 << false;
}

void TestLog::sizeRule()
{
    QFETCH(int, size);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath("VDLog.txt");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }
    openLog(path);
    writeLog("next");
    closeLog();
    const qint64 newSize = QFileInfo(path).size();
    // An appended file has grown past its old size; a fresh one holds a single short line and is
    // far smaller than 100001 bytes.
    QCOMPARE(newSize > size, kept);
    QVERIFY(readAll(path).endsWith(">>next\n"));
}

void TestLog::secondOpenKeepsFirstFile()
{
    QTemporaryDir dir;
    openLog(dir.filePath("a.txt"));
    // While a log is open a second open changes nothing: b.txt is not even created.
    openLog(dir.filePath("b.txt"));
    writeLog("line");
    closeLog();
    QVERIFY(QFileInfo::exists(dir.filePath("a.txt")));
    QVERIFY(!QFileInfo::exists(dir.filePath("b.txt")));
}

void TestLog::closedLogDropsLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("VDLog.txt");
    openLog(path);
    writeLog("kept");
    closeLog();
    writeLog("dropped");
    QVERIFY(!readAll(path).contains("dropped"));
}

// A full disk, then room again: the log writes once it can.
void TestLog::writesAgainAfterAFullDisk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("VDLog.txt");
    QVERIFY(openLog(path));
    writeLog("before");
    {
        // The limit equals the present size of the file, so not one more line fits. Leaving the
        // scope lifts it again.
        const FileSizeLimit full(QFileInfo(path).size());
        QVERIFY(full.isActive());
        writeLog("lost while full");
    }
    writeLog("after");
    closeLog();
    const QString text = readAll(path);
    QVERIFY(text.contains("before"));
    // The line that failed is lost for good; it is not kept back and written later.
    QVERIFY(!text.contains("lost while full"));
    QVERIFY(text.contains("after"));
}

void TestLog::redactsTokens()
{
    // The value ends at the next "&", so the parameters after it stay readable.
    QCOMPARE(redactSecrets("GET /api?token=abc123&x=1"), QString("GET /api?token=<redacted>&x=1"));
    QCOMPARE(redactSecrets("no secret here"), QString("no secret here"));
}

namespace {
// The handler is a plain function and can capture nothing, so the messages it sees go into this
// list, made on first use.
QStringList &seenMessages()
{
    static QStringList lines;
    return lines;
}
void recordingHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    seenMessages() << message;
}
} // namespace

void TestLog::debugOutputIsRedacted()
{
    // The recorder goes in first: the redacting handler, installed on top of it, passes its text
    // on to the handler it found, and the recorder sees the redacted form.
    const QtMessageHandler before = qInstallMessageHandler(recordingHandler);
    installRedactingMessageHandler();
    qDebug() << "reply url" << "https://127.0.0.1/a?token=secret42&n=1";
    // The earlier handler is put back before the checks, because a failed QCOMPARE returns at once
    // and would leave the recorder in place.
    qInstallMessageHandler(before);
    QCOMPARE(seenMessages().size(), 1);
    QVERIFY(!seenMessages().first().contains("secret42"));
    QVERIFY(seenMessages().first().contains("token=<redacted>"));
}

// In the application debug lines go to the log file with their level, not to the console;
// warnings go to both, and the log's own lines are written to the file once.
void TestLog::debugOutputStaysInTheLog()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("VDLog.txt");
    openLog(path);
    seenMessages().clear();
    const QtMessageHandler before = qInstallMessageHandler(recordingHandler);
    installRedactingMessageHandler();
    keepDebugOutputInLog(true);
    qDebug() << "painting page" << 0;
    qWarning() << "a real problem";
    writeLog("a log line");
    // The switch and the handler belong to the whole process, so both are reset before the checks.
    keepDebugOutputInLog(false);
    qInstallMessageHandler(before);
    closeLog();
    // The log's own line still goes to the debug output, once.
    QCOMPARE(seenMessages().size(), 2);
    // The debug line would come first here if it had also gone to the console.
    QCOMPARE(seenMessages().first(), QStringLiteral("a real problem"));
    // The debug output gets the line with "\r\n" at its end, while the same line in the file ends
    // in "\n" alone.
    QVERIFY(seenMessages().last().endsWith(">>a log line\r\n"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // Three lines and not four: what writeLog sends to the debug output must not come back into
    // the file through the handler.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).endsWith(">>debug: painting page 0"));
    QVERIFY(lines.at(1).endsWith(">>warning: a real problem"));
    QVERIFY(lines.at(2).endsWith(">>a log line"));
}

void TestLog::controlCharactersAreEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");
    QTest::newRow("plain") << "CApplication finish" << "CApplication finish";
    QTest::newRow("line feed") << "a\nb" << "a\\nb";
    QTest::newRow("carriage return") << "a\rb" << "a\\rb";
    QTest::newRow("tab") << "a\tb" << "a\\tb";
    // Control characters without a short form such as \n are written as \x and two hex digits.
    QTest::newRow("escape and delete") << QString("a\x1b[2Jb\x7f") << "a\\x1b[2Jb\\x7f";
    QTest::newRow("not ASCII") << QString::fromUtf8("b\xc3\xa4r") << QString::fromUtf8("b\xc3\xa4r");
    // Line breaks of Unicode: a name from a phone must not start a line of its own.
    QTest::newRow("next line") << QString::fromUtf8("a\u0085b") << "a\\x85b";
    QTest::newRow("line and paragraph separators") << QString::fromUtf8("a\u2028b\u2029c")
                                                   << "a\\u2028b\\u2029c";
}

void TestLog::controlCharactersAreEscaped()
{
    QFETCH(QString, text);
    QFETCH(QString, logged);
    QCOMPARE(escapeControlCharacters(text), logged);
}

void TestLog::privateFileInPrivateFolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log/VDLog.txt");
    // The folder "log" does not exist yet; opening the log makes it, readable by its owner alone.
    QVERIFY(openLog(path));
    writeLog("line");
    closeLog();
    QCOMPARE(modeOf(dir.filePath("log")), 0700u);
    QCOMPARE(modeOf(path), 0600u);
    QVERIFY(readAll(path).endsWith(">>line\n"));
}

// Another user's folder, a link for the folder or for the file: the log is kept nowhere and
// the file the link names is left as it was.
void TestLog::refusedPlaces_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("folder of another user") << "foreign";
    QTest::newRow("folder is a link") << "folder link";
    QTest::newRow("file is a link") << "file link";
}

void TestLog::refusedPlaces()
{
    QFETCH(QString, place);
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim.txt");
    {
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("untouched");
    }
    QVERIFY(QDir(dir.path()).mkdir("real"));
    QString folder = dir.filePath("real");
    if (place == "foreign") {
        const passwd *nobody = getpwnam("nobody");
        if (!nobody || chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
            QSKIP("giving a folder to another user needs root");
    } else if (place == "folder link") {
        QVERIFY(QFile::link(folder, dir.filePath("link")));
        folder = dir.filePath("link");
    } else {
        // An open that followed this link would append the log to the victim file.
        QVERIFY(QFile::link(victim, dir.filePath("real/VDLog.txt")));
    }
    const QString path = folder + "/VDLog.txt";
    // Has to stand before openLog, and the test fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^log: not written to "));
    QVERIFY(!openLog(path));
    // Written although the open was refused: the line has to end up nowhere.
    writeLog("planted line");
    closeLog();
    QCOMPARE(readAll(victim), QString("untouched"));
    // In the row with the linked folder, a log that followed the link would have made its file
    // here.
    QVERIFY(!readAll(dir.filePath("real/VDLog.txt")).contains("planted"));
}

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
