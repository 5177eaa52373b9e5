#include "FxBands.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace Fx {

namespace {

// How often the cores' use is read again: often enough to follow a build starting beside
// us, seldom enough to cost nothing.
constexpr qint64 kSampleMs = 200;

// Busy time (all but idle and waiting for the disk) of each of this process's cores, and of
// this process, since boot, in seconds.
struct CoreUse
{
    double busy = 0;
    double own = 0;
    int cores = 0;
};

CoreUse readCoreUse()
{
    CoreUse use;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return use;
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return use;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (QByteArray line = stat.readLine(); !line.isEmpty(); line = stat.readLine()) {
        // "cpuN user nice system idle iowait irq softirq steal ..."; the total line has no number.
        if (!line.startsWith("cpu") || line.size() < 4 || line.at(3) < '0' || line.at(3) > '9')
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        const int cpu = fields.at(0).mid(3).toInt();
        if (cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed) || fields.size() < 6)
            continue;
        double total = 0;
        for (int i = 1; i < fields.size() && i <= 8; ++i)
            total += fields.at(i).toDouble();
        use.busy += (total - fields.at(4).toDouble() - fields.at(5).toDouble()) / tick;
        ++use.cores;
    }
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    use.own = double(self.ru_utime.tv_sec + self.ru_stime.tv_sec)
        + double(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
    return use;
}

// What runBands' helpers share; the last of them (or the caller) frees it.
struct Bands
{
    std::atomic<int> next{0};
    int count = 0;
    // Valid while bands are left to take: the caller waits for every band begun.
    const std::function<void(int)> *band = nullptr;
    QMutex lock;
    QWaitCondition allDone;
    int done = 0;

    // Takes and runs bands until none are left.
    void work()
    {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            (*band)(i);
            QMutexLocker held(&lock);
            if (++done == count)
                allDone.wakeAll();
        }
    }
};

} // namespace

double freeCores()
{
    static QMutex lock;
    static QElapsedTimer clock;
    static CoreUse last;
    static double free = 0;
    QMutexLocker held(&lock);
    if (clock.isValid() && clock.elapsed() < kSampleMs)
        return free;
    const CoreUse now = readCoreUse();
    const double seconds = clock.isValid() ? clock.nsecsElapsed() / 1e9 : 0;
    if (seconds > 0 && now.cores > 0) {
        // What others kept busy: busy time beside this process's own.
        const double others = std::max(0.0, (now.busy - last.busy) - (now.own - last.own)) / seconds;
        free = std::max(0.0, now.cores - others);
    }
    // Until a first interval is seen nothing counts as free: bands run in place.
    last = now;
    clock.start();
    return free;
}

int bandHelpers(int bands)
{
    if (bands < 2)
        return 0;
    QThreadPool *pool = QThreadPool::globalInstance();
    const int idle = pool->maxThreadCount() - pool->activeThreadCount();
    // The calling thread holds one of the free cores itself.
    const int cores = int(freeCores() - 1.0 + 0.5);
    return std::max(0, std::min({bands - 1, idle, cores}));
}

void runBands(int count, int helpers, const std::function<void(int)> &band)
{
    auto shared = std::make_shared<Bands>();
    shared->count = count;
    shared->band = &band;
    for (int i = 0; i < helpers; ++i)
        if (!QThreadPool::globalInstance()->tryStart([shared] { shared->work(); }))
            break;
    shared->work();
    QMutexLocker held(&shared->lock);
    while (shared->done < count)
        shared->allDone.wait(&shared->lock);
}

} // namespace Fx
