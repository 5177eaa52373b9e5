/*
 * Checks that a crashing process leaves a readable report and still dies from the signal that hit
 * it. A crash would end the test run too, so the parent starts its own executable with the mode
 * and folder in environment variables, and main sends that child to runChild instead of the tests.
 * The child installs the handler and crashes; the parent then compares the exit result and reads
 * the report from the folder.
 */
#include "CPeCrashHandler.h"

#include <QtTest>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <sys/resource.h>

// The test starts its own executable again with INKVANE_CRASH_MODE set; that
// child installs the handler and crashes the way the mode names.
namespace {

const char kModeVar[] = "INKVANE_CRASH_MODE";
const char kFolderVar[] = "INKVANE_CRASH_FOLDER";

[[noreturn]] void crashNow(const QByteArray &mode)
{
    if (mode == "segv") {
        // An address the compiler cannot see is null.
        volatile std::uintptr_t address = 0;
        *reinterpret_cast<volatile int *>(address) = 1;
    } else if (mode == "abort") {
        std::abort();
    } else if (mode == "fpe") {
        // Raising the signal gives the same result on each CPU, while a real integer division by
        // zero does not trap on all of them.
        std::raise(SIGFPE);
    } else if (mode == "bus") {
        std::raise(SIGBUS);
    } else if (mode == "ill") {
        std::raise(SIGILL);
    }
    // Reached for an unknown mode or if a raised signal did not end the process. The parent then
    // sees 1003, which matches no signal.
    std::_Exit(3);
}

// Runs without a QCoreApplication and does not come back, since crashNow never returns.
int runChild()
{
    const QByteArray mode = qgetenv(kModeVar);
    // The crashes are wanted; their core files are not.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    CPeCrashSettingInfo info;
    info.cacheFolder = QString::fromLocal8Bit(qgetenv(kFolderVar));
    info.uploadUrl = QStringLiteral("http://127.0.0.1:9/api/v1/log/clientlog");
    info.productCode = QStringLiteral("31");
    info.productVersion = QStringLiteral("peLloryn1.0.1");
    // The line break is deliberate: the report has one field per line, and the parent expects a
    // space in its place.
    info.cpuInfo = QStringLiteral("Test CPU\nwith two lines");
    info.sysInfo = QStringLiteral("Test OS");
    CPeCrashHandler::init(info);
    // A second init must not chain the handler onto itself.
    info.productVersion = QStringLiteral("peLloryn1.0.2");
    CPeCrashHandler::init(info);
    crashNow(mode);
}

} // namespace

class TestCrashHandler : public QObject
{
    Q_OBJECT
private slots:
    void writesReportAndDies_data();
    void writesReportAndDies();
    void noFolderStillDies();
};

// Returns the signal number if the child was killed by one, 1000 plus the exit code if it ended
// normally, and -1 if it did not start or finish within 30 seconds. The offset keeps a plain exit
// with code 11 (1011) apart from death by signal 11.
static int runCrashingChild(const QByteArray &mode, const QString &folder)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kModeVar), QString::fromLatin1(mode));
    env.insert(QString::fromLatin1(kFolderVar), folder);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForFinished(30000))
        return -1;
    return child.exitStatus() == QProcess::CrashExit ? child.exitCode() : 1000 + child.exitCode();
}

// The numbers come from the platform's constants because some, such as SIGBUS, differ between
// systems.
void TestCrashHandler::writesReportAndDies_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("name");
    QTest::newRow("segmentation fault") << QByteArray("segv") << int(SIGSEGV) << QStringLiteral("SIGSEGV");
    QTest::newRow("abort") << QByteArray("abort") << int(SIGABRT) << QStringLiteral("SIGABRT");
    QTest::newRow("floating point") << QByteArray("fpe") << int(SIGFPE) << QStringLiteral("SIGFPE");
    QTest::newRow("bus error") << QByteArray("bus") << int(SIGBUS) << QStringLiteral("SIGBUS");
    QTest::newRow("illegal instruction") << QByteArray("ill") << int(SIGILL) << QStringLiteral("SIGILL");
}

void TestCrashHandler::writesReportAndDies()
{
    QFETCH(QByteArray, mode);
    QFETCH(int, signal);
    QFETCH(QString, name);
    QTemporaryDir dir;
    // Neither level exists yet in the temporary folder, so the child has to create both.
    const QString folder = dir.filePath("cache/crash");
    QCOMPARE(runCrashingChild(mode, folder), signal);

    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression("^crash-\\d{6}-\\d{6}\\.txt$").match(files.first()).hasMatch(),
             qPrintable(files.first()));
    // "crash-" is 6 characters and the stamp 13, so crash-240229-010203.txt gives 240229-010203.
    // Parsing catches what the pattern allows, such as month 13.
    const QDateTime stamp = QDateTime::fromString(files.first().mid(6, 13), "yyMMdd-hhmmss");
    QVERIFY(stamp.isValid());
    QFile file(QDir(folder).filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Other users must have no read or write access to the report.
    QCOMPARE(int(file.permissions() & (QFile::ReadOther | QFile::WriteOther)), 0);
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.contains("product: 31\n"));
    QVERIFY2(text.contains("version: peLloryn1.0.2\n"), "the later init replaces the record");
    QVERIFY(text.contains("cpu: Test CPU with two lines\n"));
    QVERIFY(text.contains("system: Test OS\n"));
    QVERIFY2(text.contains(QStringLiteral("signal: %1 %2\n").arg(signal).arg(name)), qPrintable(text));
    const int at = text.indexOf("backtrace:\n");
    QVERIFY(at > 0);
    // The heading with its line break is 11 characters. The backtrace must stay the last section,
    // because each non-empty line after it counts as a frame.
    const QStringList frames = text.mid(at + 11).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(frames.size() >= 2 && frames.size() <= 64, qPrintable(text));
    QVERIFY2(text.contains("tst_crashhandler"), qPrintable(text));
    QVERIFY(frames.first().contains("[0x"));
}

// With an empty folder there is nowhere to write, yet the child must still end by SIGABRT rather
// than hang or exit normally.
void TestCrashHandler::noFolderStillDies()
{
    QCOMPARE(runCrashingChild("abort", QString()), int(SIGABRT));
}

int main(int argc, char **argv)
{
    // Must come first: a child that went on to the tests would start children of its own.
    if (qEnvironmentVariableIsSet(kModeVar))
        return runChild();
    // The parent needs the application object for applicationFilePath, which locates the
    // executable to start again.
    QCoreApplication app(argc, argv);
    TestCrashHandler test;
    QTEST_SET_MAIN_SOURCE_PATH
    return InkvaneTest::runTest(&test, argc, argv);
}

#include "tst_crashhandler.moc"
