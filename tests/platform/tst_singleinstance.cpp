#include "PlatformPaths.h"
#include "PlatformSingleInstance.h"
#include "Rescue.h"

#include <QLocalServer>
#include <QSharedMemory>
#include <QSystemSemaphore>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <sys/stat.h>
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
    void everyStandInNameTakenFindsTheSameFolderAgain_data();
    void everyStandInNameTakenFindsTheSameFolderAgain();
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

// The data folder another user made first, and every name of its stand-in in the temporary
// folder too: each start (a process of its own) finds the folder the first one made again,
// this user's own and private, even when the other user frees one of the names; a folder that is no longer that (a link put in its place, a
// mode opened to all) is passed over for a new one.
void TestSingleInstance::everyStandInNameTakenFindsTheSameFolderAgain_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("left as it was") << QString();
    QTest::newRow("replaced by a link") << QStringLiteral("link");
    QTest::newRow("opened to all") << QStringLiteral("open");
    QTest::newRow("the note names another folder") << QStringLiteral("note");
    // The noted folder is still the user's own: it wins over the freed name.
    QTest::newRow("a numbered name freed") << QStringLiteral("freed");
}

void TestSingleInstance::everyStandInNameTakenFindsTheSameFolderAgain()
{
    QFETCH(QString, meanwhile);
    if (::getuid() != 0)
        QSKIP("giving a folder to another user needs root");
    constexpr uid_t AnotherUser = 4242;
    constexpr int StandInNames = 17;
    const QFile::Permissions everybody = QFile::Permissions(0x7777);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString temp = home.filePath(QStringLiteral("tmp"));
    const QString theirs = home.filePath(QStringLiteral("theirs"));
    const QString config = home.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(temp) && QDir().mkpath(theirs) && QDir().mkpath(config));
    QVERIFY(::chmod(QFile::encodeName(temp).constData(), 01777) == 0);
    const QString usual = temp + QStringLiteral("/inkvane-data-") + QString::number(::getuid());
    const auto giveAway = [&](const QString &folder) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, everybody));
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), AnotherUser, AnotherUser), 0);
    };
    giveAway(theirs);
    for (int i = 0; i < StandInNames; ++i)
        giveAway(i == 0 ? usual : usual + '-' + QString::number(i));
    const auto start = [&] {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("INKVANE_PRINT_DATA_FOLDER", "1");
        env.insert("TMPDIR", temp);
        env.insert("XDG_DATA_HOME", theirs);
        env.insert("XDG_CONFIG_HOME", config);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        if (!child.waitForFinished(10000) || child.exitCode() != 0)
            return QString();
        return QDir::cleanPath(QString::fromUtf8(child.readAllStandardOutput().trimmed()));
    };
    const auto isPrivate = [](const QString &folder) {
        struct stat status {};
        return ::lstat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode)
            && status.st_uid == ::getuid() && (status.st_mode & 07777) == S_IRWXU;
    };

    const QString first = start();
    QVERIFY2(first.startsWith(usual + '-') && isPrivate(first), qPrintable(first));
    QFile kept(first + QStringLiteral("/kept"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    if (meanwhile == QLatin1String("freed"))
        QVERIFY(QDir().rmdir(usual + QStringLiteral("-7")));
    if (meanwhile.isEmpty() || meanwhile == QLatin1String("freed")) {
        QCOMPARE(start(), first);
        QVERIFY(QFileInfo::exists(kept.fileName()));
        return;
    }
    if (meanwhile == QLatin1String("link")) {
        QVERIFY(QDir().rename(first, first + QStringLiteral(".moved")));
        QVERIFY(QFile::link(theirs, first));
    } else if (meanwhile == QLatin1String("open")) {
        QVERIFY(QFile::setPermissions(first, everybody));
    } else {
        QFile note(config + QStringLiteral("/inkvane-data-folder"));
        QVERIFY(note.open(QIODevice::WriteOnly | QIODevice::Truncate));
        note.write(QFile::encodeName(theirs));
    }
    const QString next = start();
    QVERIFY2(next.startsWith(usual + '-') && next != first && isPrivate(next), qPrintable(next));
    QCOMPARE(start(), next);
    QCOMPARE(QFileInfo(theirs).ownerId(), AnotherUser);
    QCOMPARE(QDir(theirs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("INKVANE_PRINT_DATA_FOLDER")) {
        QCoreApplication app(argc, argv);
        fprintf(stdout, "%s\n", QFile::encodeName(PlatformPaths::dataFolder()).constData());
        return 0;
    }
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
