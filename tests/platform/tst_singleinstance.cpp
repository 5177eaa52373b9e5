#include "PlatformSingleInstance.h"

#include <QtTest>

#include "InkvaneTestMain.h"
#include <csignal>

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondInstanceHandsOver();
    void crashedFirstInstanceDoesNotBlock();
};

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
