/*
 * Holds the registry of test runners and wraps a Qt Test run in a message handler that turns
 * undeclared warnings and criticals into failures. Runners enter the registry during static
 * initialisation, and a chosen one ends in runTest().
 */
#include "InkvaneTestMain.h"
#include "InkvaneTestRegistry.h"

// Qt 5 offers no public way to learn whether a message matched QTest::ignoreMessage;
// the count of declarations still waiting tells it.
#include <QtTest/private/qtestlog_p.h>

namespace {

QtMessageHandler testlibHandler = nullptr;
// Guards the pattern list, since messages may be logged from several threads.
QMutex allowedMutex;
QList<QRegularExpression> allowed;

bool isAllowed(const QString &message)
{
    QMutexLocker lock(&allowedMutex);
    for (const QRegularExpression &pattern : qAsConst(allowed))
        if (pattern.match(message).hasMatch())
            return true;
    return false;
}

void failOnUnexpected(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg) && isAllowed(message))
        return;
    // Qt Test's handler uses up a declaration when a message matches it, so the count is taken on
    // both sides of the call: a drop from 2 to 1 means the message was expected.
    const int waitingBefore = QTestLog::unhandledIgnoreMessages();
    testlibHandler(type, context, message);
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return;
    if (QTestLog::unhandledIgnoreMessages() < waitingBefore)
        return; // declared by the test
    const QByteArray text = "Unexpected " + QByteArray(type == QtWarningMsg ? "warning" : "critical")
        + " (declare it with QTest::ignoreMessage if it is meant): " + message.toLocal8Bit();
    QTest::qFail(text.constData(), context.file ? context.file : "unknown", context.line);
}

std::map<std::string, InkvaneTest::TestRunner> &registry()
{
    // Built on first use, because registerTest() runs from static initialisers of other source
    // files, whose order is not fixed.
    static std::map<std::string, InkvaneTest::TestRunner> tests;
    return tests;
}

} // namespace

bool InkvaneTest::registerTest(const char *sourceFile, TestRunner run)
{
    std::string name(sourceFile);
    // "tests/transfer/tst_fakerelay.cpp" ends up as "fakerelay". A second file of the same name is
    // not entered, and the result is then false.
    name = name.substr(name.find_last_of('/') + 1);
    const std::string prefix = "tst_", suffix = ".cpp";
    if (name.compare(0, prefix.size(), prefix) == 0)
        name.erase(0, prefix.size());
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return registry().emplace(name, run).second;
}

const std::map<std::string, InkvaneTest::TestRunner> &InkvaneTest::registeredTests()
{
    return registry();
}

InkvaneTest::AllowMessages::AllowMessages(const QRegularExpression &pattern)
{
    QMutexLocker lock(&allowedMutex);
    allowed.append(pattern);
}

InkvaneTest::AllowMessages::~AllowMessages()
{
    QMutexLocker lock(&allowedMutex);
    // Takes off the newest pattern, so these objects must end in reverse order of their creation,
    // as nested locals do.
    allowed.removeLast();
}

int InkvaneTest::runTest(QObject *testObject, int argc, char **argv)
{
    QTest::qInit(testObject, argc, argv);
    // Comes after qInit so that the handler returned here is the one failOnUnexpected() passes
    // messages on to.
    testlibHandler = qInstallMessageHandler(failOnUnexpected);
    const int failures = QTest::qRun();
    qInstallMessageHandler(testlibHandler);
    QTest::qCleanup();
    return failures;
}
