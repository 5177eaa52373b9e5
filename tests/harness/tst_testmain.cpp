/*
 * Checks that a test fails when it prints a warning or critical message it did not declare. The
 * program starts itself again with an environment variable set, and main then runs ChildTest
 * instead of TestTestMain. The parent judges the child by its exit code and its printed output, so
 * the expected failures stay out of the parent's own result.
 */
#include <QProcess>
#include <QtTest>

#include "InkvaneTestMain.h"

namespace {

const char kModeVar[] = "INKVANE_TESTMAIN_CHILD";

// Run in a child process: each function is one way a test may print a message.
class ChildTest : public QObject
{
    Q_OBJECT

private slots:
    void undeclaredWarning() { qWarning("a warning nobody declared"); }
    void undeclaredCritical() { qCritical("a critical message nobody declared"); }
    void declaredWarning()
    {
        QTest::ignoreMessage(QtWarningMsg, "a declared warning");
        qWarning("a declared warning");
    }
    void debugAndInfo()
    {
        qDebug("debug output is no failure");
        qInfo("nor is information");
    }
};

} // namespace

class TestTestMain : public QObject
{
    Q_OBJECT

private slots:
    void unexpectedMessagesFail_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("fails");
        QTest::newRow("warning") << "undeclaredWarning" << true;
        QTest::newRow("critical") << "undeclaredCritical" << true;
        QTest::newRow("declared warning") << "declaredWarning" << false;
        QTest::newRow("debug and info") << "debugAndInfo" << false;
    }

    void unexpectedMessagesFail()
    {
        QFETCH(QString, function);
        QFETCH(bool, fails);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set only in the child's environment; without it the child would run TestTestMain and
        // start children of its own.
        env.insert(kModeVar, QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // Joins stderr to stdout, so the single readAll below collects both.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {function});
        QVERIFY(child.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        // Checked first, because the exit code means nothing after a crash.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2((child.exitCode() != 0) == fails, qPrintable(output));
        // Ties the failure to the chosen function and to an unexpected message, as a nonzero exit
        // code alone could have another cause.
        QCOMPARE(output.contains(QStringLiteral("FAIL!  : ChildTest::") + function + QStringLiteral("() Unexpected")),
                 fails);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kModeVar)) {
        ChildTest child;
        return InkvaneTest::runTest(&child, argc, argv);
    }
    TestTestMain test;
    return InkvaneTest::runTest(&test, argc, argv);
}

#include "tst_testmain.moc"
