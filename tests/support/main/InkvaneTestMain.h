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

#define INKVANE_TEST_MAIN_WITH(Application, TestObject)                                                                \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        Application app(argc, argv);                                                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return InkvaneTest::runTest(&tc, argc, argv);                                                                  \
    }

#undef QTEST_MAIN
#define QTEST_MAIN(TestObject) INKVANE_TEST_MAIN_WITH(QApplication, TestObject)
#undef QTEST_GUILESS_MAIN
#define QTEST_GUILESS_MAIN(TestObject) INKVANE_TEST_MAIN_WITH(QCoreApplication, TestObject)
