#include "FakeCloudService.h"
#include "Log.h"
#include "StepTimeout.h"
#include "TestHelpers.h"

#include <QtTest>
#include <csignal>

// The real application against the fake service on the shipped address: the system
// report goes out at start-up, its device token never reaches a log, and the
// application still ends cleanly.
class TestCloudStartUp : public QObject
{
    Q_OBJECT

private slots:
    void reportsSystemAtStartUp();
};

void TestCloudStartUp::reportsSystemAtStartUp()
{
    constexpr quint16 ShippedPort = 8610;
    const QString report = QStringLiteral("/api/v1/common/operationInfo/report");
    FakeCloudService fake;
    QVERIFY2(fake.start(ShippedPort), "127.0.0.1:8610 is taken");

    const QString exe = TestHelpers::runtimeDir() + "/inkvane";
    const QString logPath = applicationLogPath();
    QFile::remove(logPath);
    QProcess app;
    app.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    connect(&app, &QProcess::readyRead, this, [&] { output += app.readAll(); });
    app.start(exe, QStringList());
    QVERIFY(app.waitForStarted());
    // A failed check must not leave the application running.
    auto stop = qScopeGuard([&app] {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(TestHelpers::StepTimeoutMs);
        }
    });

    // Other tests' windows may report to this address too; every report has this shape.
    // Ours may come well after theirs: a loaded machine starts the application slowly.
    QVERIFY(fake.waitForRequests(report, 1, TestHelpers::StepTimeoutMs));
    const FakeRequest sent = fake.requestsTo(report).first();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.target, report.toLatin1()); // no token
    const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
    QCOMPARE(body.value("appName").toString(), QStringLiteral("InkVane"));
    QVERIFY(!body.value("terminalCode").toString().isEmpty());
    // The reply was read: the device token is held, said only by its length, in the log
    // (debug lines stay off the console).
    auto logged = [&logPath] {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QVERIFY2(QTest::qWaitFor([&] { return logged().contains("debug: report system info: device token present, length"); },
                             TestHelpers::StepTimeoutMs),
             logged().right(300).constData());
    QVERIFY(!output.contains("report system info"));

    ::kill(pid_t(app.processId()), SIGTERM);
    QVERIFY(app.waitForFinished(TestHelpers::StepTimeoutMs));
    output += app.readAll();
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    QVERIFY2(logText.trimmed().endsWith(">>CApplication finish"), logText.right(300).constData());
    QVERIFY(!logText.contains(FakeCloudService::deviceToken()));
    QVERIFY(!output.contains(FakeCloudService::deviceToken()));
}

QTEST_MAIN(TestCloudStartUp)
#include "tst_cloudstartup.moc"
