/*
 * Supplies tests with their folders, an event-driven wait, fixture files, and reproducible
 * pictures with a way to compare them.
 */
#include "TestHelpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QTimer>

namespace TestHelpers {

QString runtimeDir()
{
    const QString dir = qEnvironmentVariable("INKVANE_RUNTIME_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

QString dataDir()
{
    return qEnvironmentVariable("INKVANE_TEST_DATA");
}

bool waitWithoutPause(const std::function<bool()> &done, int timeoutMs)
{
    // Wakes at least this often, for what no event announces.
    constexpr int WakeMs = 10;
    const QDeadlineTimer deadline(timeoutMs);
    // WaitForMoreEvents may block without limit; the timer's events end each wait, so the
    // condition and the deadline are looked at again.
    QTimer wake;
    wake.start(WakeMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Asked once more, so a condition met during the last turn counts even if the deadline has
    // passed.
    return done();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed check returns from this function only; the calling test goes on unless it asks
    // QTest::currentTestFailed().
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QImage noise(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 97 + y * 31) % 251, (x * y) % 253, (x * 13 + y * 71) % 255));
    return image;
}

} // namespace TestHelpers

int TestHelpers::maxChannelDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    // In ARGB32 a pixel is one QRgb, which is what lets the scan lines be read as QRgb arrays
    // below.
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const QRgb *q = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            largest = qMax(largest, qMax(qMax(qAbs(qRed(p[x]) - qRed(q[x])), qAbs(qGreen(p[x]) - qGreen(q[x]))),
                                         qMax(qAbs(qBlue(p[x]) - qBlue(q[x])), qAbs(qAlpha(p[x]) - qAlpha(q[x])))));
        }
    }
    return largest;
}
