#pragma once

// Paired runs of the engine and a peer on the same work in the same run: both sides read
// and write the same files, or both work in memory on the same pixels; the runs alternate
// and the figures are medians over the pairs (machines are noisy; only ratios mean anything).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

// The same for a program that shows Qt Quick pages: without a GPU, its software renderer.
inline void useOffscreenQuick()
{
    useOffscreen();
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

// Runs this program again with `args`: answers the numbers it prints on one line, and
// its wall time from start to exit in *wallMs when asked.
inline QList<double> childFigures(const QStringList &args, double *wallMs = nullptr)
{
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("the child run %s failed: %s", qPrintable(args.join(' ')), child.readAllStandardError().constData());
    if (wallMs)
        *wallMs = timer.nsecsElapsed() / 1e6;
    QList<double> figures;
    for (const QByteArray &word : child.readAllStandardOutput().trimmed().split(' '))
        figures.append(word.toDouble());
    return figures;
}

// Paired runs: at least five, more through INKVANE_BENCH_PAIRS.
constexpr int kMinPairs = 5;
inline int pairCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("INKVANE_BENCH_PAIRS", &ok);
    return ok ? std::max(n, kMinPairs) : kMinPairs;
}

inline double quantile(QVector<double> values, double q)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values.at(std::min(int(values.size()) - 1, int(q * values.size())));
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

// Wall time of a process in ms, from start to exit; -1 when it is missing or fails.
inline double processMs(const QString &program, const QStringList &args)
{
    if (QStandardPaths::findExecutable(program).isEmpty() && !QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "%s is not installed (tools/bench.sh installs the peers)\n", qPrintable(program));
        return -1.0;
    }
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return -1.0;
    }
    return timer.nsecsElapsed() / 1e6;
}

// This program again as a process doing one side's work, timed like a peer.
inline double selfMs(const QStringList &args) { return processMs(QCoreApplication::applicationFilePath(), args); }

struct Pairs {
    QVector<double> ours;
    QVector<double> peer;
};

// Runs the two sides alternately, ours first: A, B, A, B… Failed runs (negative) are kept
// out of the figures.
inline Pairs alternate(const std::function<double()> &ours, const std::function<double()> &peer)
{
    Pairs pairs;
    for (int i = 0; i < pairCount(); ++i) {
        const double a = ours();
        const double b = peer();
        if (a >= 0 && b >= 0) {
            pairs.ours.append(a);
            pairs.peer.append(b);
        }
    }
    return pairs;
}

// One row of the closing table, the same in every benchmark: both medians and ours/peer.
// tools/bench.sh gathers the lines that begin with "| ".
inline void report(const char *row, const char *unit, const QVector<double> &ours, const QVector<double> &peer,
                   const char *peerName)
{
    const double a = median(ours);
    const double b = median(peer);
    std::printf("| %-44s | %11.3f %-3s | %-38s | %11.3f %-3s | %9.3f | %2d |\n", row, a, unit, peerName, b, unit,
                b > 0 ? a / b : 0.0, int(std::min(ours.size(), peer.size())));
    std::fflush(stdout);
}

inline void report(const char *row, const char *unit, const Pairs &pairs, const char *peerName)
{
    report(row, unit, pairs.ours, pairs.peer, peerName);
    // The spread of the pairs, for the log: a busy machine shows here first.
    QVector<double> ratios;
    for (int i = 0; i < std::min(pairs.ours.size(), pairs.peer.size()); ++i)
        if (pairs.peer.at(i) > 0)
            ratios.append(pairs.ours.at(i) / pairs.peer.at(i));
    if (!ratios.isEmpty())
        std::fprintf(stderr, "%s: ours/peer of each pair from %.3f to %.3f, median %.3f\n", row,
                     quantile(ratios, 0.0), quantile(ratios, 1.0), median(ratios));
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
