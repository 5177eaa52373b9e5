#pragma once

// Paired runs of the engine and a peer on the same input in the same run: each pair runs
// both once, and the figures are medians over the pairs (machines are noisy; only ratios
// mean anything).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QVector>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace bench {

// Benchmarks draw without a display.
inline void useOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs this program again with `args` and answers the numbers it prints on one line.
inline QList<double> childFigures(const QStringList &args)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("the child run %s failed", qPrintable(args.join(' ')));
    QList<double> figures;
    for (const QByteArray &word : child.readAllStandardOutput().trimmed().split(' '))
        figures.append(word.toDouble());
    return figures;
}

inline int pairCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("INKVANE_BENCH_PAIRS", &ok);
    return ok && n > 0 ? n : 5;
}

inline double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

inline double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Wall time of a peer tool in ms; -1 when it is missing or fails.
inline double runPeerMs(const QString &program, const QStringList &args)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        std::fprintf(stderr, "peer %s is not installed (tools/bench.sh installs it)\n", qPrintable(program));
        return -1.0;
    }
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "peer %s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return -1.0;
    }
    return timer.nsecsElapsed() / 1e6;
}

// Prints one row: both medians and the median of the per-pair ratios.
inline void report(const char *row, const char *unit, const QVector<double> &ours, const QVector<double> &peer,
                   const char *peerName)
{
    QVector<double> ratios;
    for (int i = 0; i < std::min(ours.size(), peer.size()); ++i)
        if (peer.at(i) > 0)
            ratios.append(ours.at(i) / peer.at(i));
    std::printf("%-28s ours %10.3f %s | %-28s %10.3f %s | ratio %.3f (median of %d pairs)\n", row, median(ours), unit,
                peerName, median(peer), unit, median(ratios), int(ratios.size()));
    std::fflush(stdout);
}

// Peak resident memory of this process so far, in bytes.
inline qint64 peakRssBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// A photograph-like picture: soft gradients, a few shapes and a little sensor noise.
inline QImage photoLike(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, w * 0.3, h);
    sky.setColorAt(0, QColor::fromHsv((seed * 41) % 360, 120, 240));
    sky.setColorAt(1, QColor::fromHsv((seed * 97 + 180) % 360, 180, 90));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random{quint32(seed)};
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        QRadialGradient blob(random.bounded(w), random.bounded(h), 50 + random.bounded(w / 4));
        blob.setColorAt(0, QColor::fromHsv(random.bounded(360), 160, 220, 160));
        blob.setColorAt(1, QColor(0, 0, 0, 0));
        painter.setBrush(blob);
        painter.drawRect(image.rect());
    }
    painter.end();
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(random.bounded(7u)) - 3;
            const QRgb p = line[x];
            line[x] = qRgba(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255),
                            255);
        }
    }
    return image;
}

inline QString scratchDir()
{
    const QString dir = QDir::tempPath() + QStringLiteral("/inkvane-bench");
    QDir().mkpath(dir);
    return dir;
}

} // namespace bench
