#include "FirstFrameGate.h"
#include "Log.h"
#include "StartUp.h"
#include "TestHelpers.h"

#include <QUuid>
#include <QtTest>
#include <csignal>
#include <memory>

// What the started application may take for each step: a sanitizer build on a loaded
// machine is several times slower than a release one.
constexpr int StartMs = 30000;

// Runs the real executable: start-up lines, hand-over to the running instance,
// and the whole shutdown on SIGTERM.
class TestStartUp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fontSuffixes_data();
    void fontSuffixes();
    void scanFontFilesIsRecursiveAndCaseSensitive();
    void gateHoldsWorkUntilOpened();
    void gateTakesWorkFromOtherThreads();
    void gateOpensByItselfWithoutAFrame();
    void runHandOverAndTerminate();

private:
    QString logText() const;
    bool waitForLog(const QString &text, int ms = StartMs) const;
    QString m_exe;
    QString m_logPath;
};

void TestStartUp::initTestCase()
{
    m_exe = TestHelpers::runtimeDir() + "/inkvane";
    QVERIFY2(QFileInfo(m_exe).isExecutable(), qPrintable(m_exe));
    m_logPath = applicationLogPath();
    QFile::remove(m_logPath);
}

void TestStartUp::fontSuffixes_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("suffixes");
    QTest::newRow("default") << "ttf;TTF" << QStringList{"ttf", "TTF"};
    QTest::newRow("colon") << "ttf:otf" << QStringList{"ttf", "otf"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestStartUp::fontSuffixes()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, suffixes);
    QCOMPARE(::fontSuffixes(setting), suffixes);
}

void TestStartUp::scanFontFilesIsRecursiveAndCaseSensitive()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("sub/deeper");
    for (const QString name : {"a.ttf", "sub/b.TTF", "sub/deeper/c.ttf", "d.Ttf", "e.otf", "ttf"})
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    QStringList found;
    scanFontFiles(dir.path(), found, {"ttf", "TTF"});
    found.sort();
    QCOMPARE(found, (QStringList{dir.filePath("a.ttf"), dir.filePath("sub/b.TTF"), dir.filePath("sub/deeper/c.ttf")}));
}

// Work held for the first frame runs in the order asked, once, and not for a context that
// is gone; once open, work runs at once.
void TestStartUp::gateHoldsWorkUntilOpened()
{
    FirstFrameGate *gate = FirstFrameGate::instance();
    gate->arm(60000);
    const auto reopen = qScopeGuard([gate] { gate->open(); });
    QVERIFY(!gate->isOpen());
    QObject context;
    auto *gone = new QObject;
    QStringList ran;
    gate->whenOpen(&context, [&ran] { ran << "a"; });
    gate->whenOpen(gone, [&ran] { ran << "dropped"; });
    gate->whenOpen(&context, [&ran, gate, &context] {
        ran << "b";
        gate->whenOpen(&context, [&ran] { ran << "asked while opening"; });
    });
    delete gone;
    QSignalSpy opened(gate, &FirstFrameGate::opened);
    QTest::qWait(10);
    QVERIFY(ran.isEmpty());
    gate->open();
    gate->open();
    QCOMPARE(ran, (QStringList{"a", "b", "asked while opening"}));
    QCOMPARE(opened.count(), 1);
    gate->whenOpen(&context, [&ran] { ran << "now"; });
    QCOMPARE(ran.last(), QString("now"));
}

void TestStartUp::gateTakesWorkFromOtherThreads()
{
    FirstFrameGate *gate = FirstFrameGate::instance();
    gate->arm(60000);
    const auto reopen = qScopeGuard([gate] { gate->open(); });
    QObject context;
    QThread *ranOn = nullptr;
    std::unique_ptr<QThread> worker(QThread::create(
        [&] { gate->whenOpen(&context, [&] { ranOn = QThread::currentThread(); }); }));
    worker->start();
    QVERIFY(worker->wait(5000));
    QCoreApplication::processEvents();
    QVERIFY(!ranOn);
    gate->open();
    QCOMPARE(ranOn, QThread::currentThread());
}

void TestStartUp::gateOpensByItselfWithoutAFrame()
{
    FirstFrameGate *gate = FirstFrameGate::instance();
    gate->arm(20);
    QVERIFY(!gate->isOpen());
    QTRY_VERIFY(gate->isOpen());
}

QString TestStartUp::logText() const
{
    QFile f(m_logPath);
    // The log appears once the application has started.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(f.readAll());
}

bool TestStartUp::waitForLog(const QString &text, int ms) const
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (logText().contains(text))
            return true;
        QTest::qWait(50);
    }
    return false;
}

void TestStartUp::runHandOverAndTerminate()
{
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(m_exe, QStringList());
    QVERIFY(first.waitForStarted());
    QVERIFY2(waitForLog("CApplication checkProcessRunning Ret=0,count=0"), qPrintable(logText()));
    QVERIFY(logText().contains(">>CApplication start,argc =1\n"));
    // The start's lines reach the file together once the window's first frame is out.
    QVERIFY2(waitForLog("load_painter_resource path="), qPrintable(logText()));

    const QString docData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/inkvane/vddoc/";
    QVERIFY(QFileInfo(docData).isDir());
    // A session of this run that holds no recovery copy goes at the end, and the folder with it.
    QVERIFY(QDir().mkpath(docData + QUuid::createUuid().toString(QUuid::WithoutBraces)));

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(m_exe, {"a.png"});
    QVERIFY(second.waitForFinished(StartMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(waitForLog("processArgument strArgument:a.png"), qPrintable(logText()));

    ::kill(pid_t(first.processId()), SIGTERM);
    QVERIFY(first.waitForFinished(StartMs));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    const QStringList lines = logText().trimmed().split('\n');
    QVERIFY(lines.size() >= 2);
    // The material worker stops before the closing lines; between them only the window goes,
    // before the documents, and its last lines reach the log.
    const int exitLine = lines.indexOf(QRegularExpression(".*>>CApplication exit$"));
    const int stopLine = lines.indexOf(QRegularExpression(".*>>CPeMaterialManage::stopManage\\(\\) leave$"));
    const int windowLine = lines.indexOf(QRegularExpression(".*>>CVDMainWindow exit end!$"));
    QVERIFY2(stopLine >= 0 && stopLine < exitLine, qPrintable(logText()));
    QVERIFY2(exitLine < windowLine && windowLine == lines.size() - 2, qPrintable(logText()));
    QVERIFY(lines.last().endsWith(">>CApplication finish"));
    QVERIFY(!QFileInfo::exists(docData));
}

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
