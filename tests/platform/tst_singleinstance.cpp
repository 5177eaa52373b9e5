#include "PlatformSingleInstance.h"
#include "Rescue.h"

#include <QLocalServer>
#include <QSharedMemory>
#include <QSystemSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <unistd.h>

#include "InkvaneTestMain.h"
#include <csignal>

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondInstanceHandsOver();
    void crashedFirstInstanceDoesNotBlock();
    void squattedSharedNamesStopNoStart();
    void silentFirstInstanceIsNotWaitedForEver();
    void noPrivateRuntimeFolderFallsBackToTheDataFolder();
};

namespace {

QString withUid(const char *name)
{
    return QString::fromLatin1(name) + QLatin1Char('-') + QString::number(::getuid());
}

} // namespace

void TestSingleInstance::secondInstanceHandsOver()
{
    PlatformSingleInstance first;
    QVERIFY(first.acquire());
    QSignalSpy message(&first, &PlatformSingleInstance::messageReceived);

    PlatformSingleInstance second;
    QVERIFY(!second.acquire());
    second.handOver({"a.png", "b.txt"}, true);
    QVERIFY(message.wait(5000));
    QCOMPARE(message.first().at(0).toInt(), 2000);
    QCOMPARE(message.first().at(1).toInt(), 2001);
    QCOMPARE(PlatformSingleInstance::takeHandover(), (QStringList{"a.png", "b.txt"}));
    QVERIFY(PlatformSingleInstance::takeHandover().isEmpty());

    // Nothing to hand over: the block is cleared and no message is sent.
    message.clear();
    second.handOver({"x.txt"}, false);
    QVERIFY(!message.wait(300));
    first.release();
}

void TestSingleInstance::crashedFirstInstanceDoesNotBlock()
{
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("INKVANE_HOLD_LOCK", "1");
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("holding"));

    PlatformSingleInstance probe;
    QVERIFY(!probe.acquire());

    ::kill(pid_t(holder.processId()), SIGKILL);
    QVERIFY(holder.waitForFinished(5000));

    PlatformSingleInstance next;
    QVERIFY(next.acquire());
}

// Another local user creates, in the shared temporary folder, what the instance lock and
// the hand-over once used: a semaphore of value 0 open to all, a block and a server. A start
// neither waits on them nor hands its paths to them.
void TestSingleInstance::squattedSharedNamesStopNoStart()
{
    QSystemSemaphore semaphore(withUid("InkVane_Key"), 0, QSystemSemaphore::Create);
    QSharedMemory block(withUid("InkVane_One"));
    QVERIFY(block.create(4096) || block.attach());
    std::memset(block.data(), 0, 4096);
    QLocalServer::removeServer(withUid("inkvane_UserInfo"));
    QLocalServer squatter;
    QVERIFY(squatter.listen(withUid("inkvane_UserInfo")));

    PlatformSingleInstance first;
    {
        Rescue rescue([&semaphore] {
            semaphore.release();
            return true;
        });
        QVERIFY(first.acquire());
        QVERIFY2(!rescue.rescued(), "the start waited on the squatted semaphore");
    }
    QVERIFY(PlatformSingleInstance::lockPath().startsWith(PlatformSingleInstance::privateFolder() + '/'));
    QVERIFY(PlatformSingleInstance::serverName().startsWith(PlatformSingleInstance::privateFolder() + '/'));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(PlatformSingleInstance::privateFolder()).permissions() & others, QFile::Permissions());

    QSignalSpy message(&first, &PlatformSingleInstance::messageReceived);
    PlatformSingleInstance second;
    QVERIFY(!second.acquire());
    QVERIFY(second.handOver({"/home/u/private.png"}, true));
    QVERIFY(message.wait(5000));
    QCOMPARE(PlatformSingleInstance::takeHandover(), QStringList{"/home/u/private.png"});
    QVERIFY(!squatter.hasPendingConnections());
    QCOMPARE(QByteArray(static_cast<const char *>(block.constData()), 4096), QByteArray(4096, '\0'));
    first.release();
}

// A first process that holds the lock and never answers: the second start gives up after a
// bounded wait and says so, instead of handing over into nothing or hanging.
void TestSingleInstance::silentFirstInstanceIsNotWaitedForEver()
{
    PlatformSingleInstance first;
    QVERIFY(first.acquire());
    QLocalServer::removeServer(PlatformSingleInstance::serverName());
    first.findChild<QLocalServer *>()->close();
    PlatformSingleInstance second;
    QVERIFY(!second.acquire());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not answer"));
    QVERIFY(!second.handOver({"a.png"}, true));
    first.release();
}

// No private runtime folder, and another local user made the shared temporary fallback
// first: the lock and the server go into the data folder, so a second start still finds
// the first instead of running beside it on the same working folder.
void TestSingleInstance::noPrivateRuntimeFolderFallsBackToTheDataFolder()
{
    // A short path: a local server's name has room for about a hundred bytes.
    QTemporaryDir data(QDir::homePath() + QStringLiteral("/d-XXXXXX"));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QString shared = QDir::tempPath() + '/' + withUid("inkvane");
    QVERIFY(QDir().mkpath(shared));
    const QFile::Permissions sharedMode = QFile::permissions(shared);
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("XDG_DATA_HOME", dataHome);
        QFile::setPermissions(shared, sharedMode);
    });
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    // Open to everybody, as a folder another user made for us would be.
    QVERIFY(QFile::setPermissions(shared, QFile::Permissions(0x7777)));

    const QString folder = PlatformSingleInstance::privateFolder();
    QCOMPARE(folder, data.path() + QStringLiteral("/inkvane/run"));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(folder).permissions() & others, QFile::Permissions());
    PlatformSingleInstance first;
    QVERIFY(first.acquire());
    QSignalSpy message(&first, &PlatformSingleInstance::messageReceived);
    PlatformSingleInstance second;
    QVERIFY(!second.acquire());
    QVERIFY(second.handOver({"/home/u/b.png"}, true));
    QVERIFY(message.wait(5000));
    QCOMPARE(PlatformSingleInstance::takeHandover(), QStringList{"/home/u/b.png"});
    first.release();
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("INKVANE_HOLD_LOCK")) {
        QCoreApplication app(argc, argv);
        PlatformSingleInstance instance;
        if (!instance.acquire())
            return 1;
        fprintf(stdout, "holding\n");
        fflush(stdout);
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return InkvaneTest::runTest(&test, argc, argv);
}

#include "tst_singleinstance.moc"
