#pragma once

// Every test executable runs through runTest, which makes an unexpected qWarning or
// qCritical fail the test that printed it; expected ones are declared with
// QTest::ignoreMessage. QTEST_MAIN and QTEST_GUILESS_MAIN are redefined here (this header
// sits in every test's precompiled header) so that a new test needs nothing to join.

#include <QtTest/QtTest>

class QObject;

namespace InkvaneTest {

int runTest(QObject *testObject, int argc, char **argv);

// While alive, warnings matching the pattern may appear any number of times, none
// included: for loops over generated inputs where a case cannot say in advance whether
// it warns. A fixed case declares its messages with QTest::ignoreMessage instead.
class AllowMessages
{
public:
    explicit AllowMessages(const QRegularExpression &pattern);
    ~AllowMessages();
    AllowMessages(const AllowMessages &) = delete;
    AllowMessages &operator=(const AllowMessages &) = delete;
};

} // namespace InkvaneTest

// The test classes of one folder share one program (tst_<name>.cpp is run as
// "<program> <name> [Qt Test arguments]"): each file enters its class here instead of
// defining main, so a folder links once however many tests it holds.
namespace InkvaneTest {
using TestRunner = int (*)(int argc, char **argv);
bool registerTest(const char *sourceFile, TestRunner run);
} // namespace InkvaneTest

#define INKVANE_TEST_MAIN_WITH(Application, TestObject)                                                                \
    namespace {                                                                                                        \
    int runTestObject_##TestObject(int argc, char *argv[])                                                             \
    {                                                                                                                  \
        Application app(argc, argv);                                                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return InkvaneTest::runTest(&tc, argc, argv);                                                                  \
    }                                                                                                                  \
    [[maybe_unused]] const bool registered_##TestObject = InkvaneTest::registerTest(__FILE__, runTestObject_##TestObject); \
    }

#undef QTEST_MAIN
#define QTEST_MAIN(TestObject) INKVANE_TEST_MAIN_WITH(QApplication, TestObject)
#undef QTEST_GUILESS_MAIN
#define QTEST_GUILESS_MAIN(TestObject) INKVANE_TEST_MAIN_WITH(QCoreApplication, TestObject)
