// Start-up: the time from starting the application to the first frame its window paints,
// and what it holds in memory then, beside a bare Qt Quick widget window built in the same
// tree, runs alternated. Offscreen with Qt Quick's software renderer unless the caller names
// a platform; both start in one private home whose first run is not counted.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

struct Start {
    double ms = -1.0;
    double bytes = 0.0;
};

Start startOnce(const QString &program, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, QStringList());
    Start start;
    QByteArray out;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
        const int at = out.indexOf("first-frame ");
        if (at >= 0 && out.indexOf('\n', at) > at) {
            start.ms = timer.nsecsElapsed() / 1e6;
            start.bytes = out.mid(at + 12, out.indexOf('\n', at) - at - 12).toDouble();
            break;
        }
        if (timer.elapsed() > 120000)
            break;
    }
    if (start.ms < 0)
        std::fprintf(stderr, "%s showed no first frame: %s\n", qPrintable(program),
                     process.readAllStandardError().right(2000).constData());
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    return start;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QString path = home.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        environment.insert(QString::fromLatin1(folder), path);
    }
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!environment.contains(QStringLiteral("QT_QUICK_BACKEND")))
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("INKVANE_REPORT_FIRST_FRAME"), QStringLiteral("quit"));
    const QString ours = QStringLiteral(INKVANE_APPLICATION);
    const QString peer = QStringLiteral(INKVANE_STARTUP_PEER);
    // The first run sets up the home (settings, caches); later runs are ordinary starts.
    startOnce(ours, environment);
    startOnce(peer, environment);
    QVector<double> memoryOurs, memoryPeer;
    const bench::Pairs pairs = bench::alternate(
        [&] {
            const Start s = startOnce(ours, environment);
            memoryOurs.append(s.bytes / 1e6);
            return s.ms;
        },
        [&] {
            const Start s = startOnce(peer, environment);
            memoryPeer.append(s.bytes / 1e6);
            return s.ms;
        });
    bench::report("start-up to the first frame", "ms", pairs, "bare Qt Quick widget window");
    bench::report("memory at the first frame", "MB", memoryOurs, memoryPeer, "bare Qt Quick widget window");
    return 0;
}
