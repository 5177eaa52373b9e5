#include "PlatformSignals.h"

#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

namespace {
// Static: the handler and a sender held on the old code outlive the test function.
int endings = 0;
std::atomic<int> sent{0};
} // namespace

// A burst of quit signals, as from a supervisor that sends SIGTERM until the process is
// gone: the first starts the ending once, and no later one holds the thread it lands on.
class TestQuitSignals : public QObject
{
    Q_OBJECT
private slots:
    void aBurstNeverHoldsAThread()
    {
        constexpr int Signals = 1000;
        constexpr int BurstWaitMs = 10000;
        PlatformSignals::installQuitHandler([] { ++endings; });
        // raise() on this thread: each handler runs there, so a blocked one shows as a
        // count that stops, not as a test that never ends.
        std::thread sender([] {
            for (int i = 0; i < Signals; ++i) {
                ::raise(i % 2 ? SIGTERM : SIGHUP);
                ++sent;
            }
        });
        sender.detach();
        QTRY_COMPARE_WITH_TIMEOUT(sent.load(), Signals, BurstWaitMs);
        QTRY_COMPARE(endings, 1);
        QCoreApplication::processEvents();
        QCOMPARE(endings, 1);
    }
};

QTEST_GUILESS_MAIN(TestQuitSignals)
#include "tst_quitsignals.moc"
