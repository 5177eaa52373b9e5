/*
 * Renders an EPS document by writing it to a temporary folder, running Ghostscript on it and
 * loading the PNG that results. The device is consumed once into a cached copy, which both the
 * size query and the rendering then work from. The bounding box found in that copy gives the pixel
 * size, and this is checked against the image limits before a process starts. Resolution, colour
 * model and anti-aliasing must be set before the read, whereas the program and its time limit are
 * shared by all handlers behind one mutex.
 */
#include "EpsImageHandler.h"

#include "ImageLimits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtDebug>

#include <cmath>

namespace {

constexpr qint64 HeaderScanBytes = 64 * 1024;
// The largest page anyone prints on is far below 200 inches a side.
constexpr double MaxSidePoints = 14400.0;
constexpr double PointsPerInch = 72.0;
constexpr int MinDpi = 1;
constexpr int MaxDpi = 2400;
constexpr int DefaultTimeoutMs = 60000;
// How often a running renderer is asked whether the read was stopped.
constexpr int StopPollMs = 100;
constexpr int AntiAliasingOn = 2; // Qt::Checked
// Bounded so that a huge file is refused before it is copied.
constexpr qint64 MaxSourceBytes = 256LL * 1024 * 1024;
// The step used once the announced size is used up, and from the start for a sequential device,
// which announces none.
constexpr qint64 ReadPieceBytes = 64 * 1024;
const QByteArray DosEpsMagic("\xC5\xD0\xD3\xC6", 4);

// Guards both settings below. They hand out references, so a caller must hold this lock for as
// long as it uses one.
QMutex &settingsMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &programSetting()
{
    static QString program = QStringLiteral("gs");
    return program;
}

int &timeoutSetting()
{
    static int timeout = DefaultTimeoutMs;
    return timeout;
}

} // namespace

EpsImageHandler::EpsImageHandler() = default;

QImage EpsImageHandler::readFile(const QString &path, int dpi, int model, int antiAliasing,
                                 const std::function<bool()> &stopped)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    // Declared after the file, so the handler is destroyed first and its device outlives it.
    EpsImageHandler handler;
    handler.setDevice(&file);
    handler.m_stopped = stopped;
    handler.setOption(ScaledSize, QSize(ResolutionCode, dpi));
    handler.setOption(ScaledSize, QSize(ModelCode, model));
    handler.setOption(ScaledSize, QSize(AntiAliasingCode, antiAliasing));
    handler.setOption(ScaledSize, QSize());
    QImage picture;
    // The result can be ignored: read() assigns the picture only at its very end, so a failure
    // leaves it null.
    handler.read(&picture);
    return picture;
}

void EpsImageHandler::setProgram(const QString &program)
{
    QMutexLocker lock(&settingsMutex());
    programSetting() = program;
}

void EpsImageHandler::setTimeoutMs(int ms)
{
    QMutexLocker lock(&settingsMutex());
    timeoutSetting() = ms;
}

bool EpsImageHandler::canRead(QIODevice *device)
{
    if (!device)
        return false;
    // Peeking leaves the position alone, so the later read still gets the document from its first
    // byte. Fewer than four bytes match neither signature.
    const QByteArray head = device->peek(4);
    return head.startsWith("%!PS") || head == DosEpsMagic;
}

bool EpsImageHandler::canRead() const
{
    if (!canRead(device()))
        return false;
    setFormat("eps");
    return true;
}

QSizeF EpsImageHandler::boundingBox(const QByteArray &head)
{
    const QByteArray scanned = head.left(HeaderScanBytes);
    static const QByteArray key("%%BoundingBox:");
    int at = 0;
    // Each round moves past the key just found, so a rejected line cannot be found again.
    // "%%BoundingBox: 10 20 210 120" gives 200 by 100 points. Lines without four finite numbers
    // are passed over, but four numbers that make an empty or oversized box end the search with no
    // size.
    while ((at = scanned.indexOf(key, at)) >= 0) {
        const int end = scanned.indexOf('\n', at);
        QByteArray line = scanned.mid(at + key.size(), end < 0 ? -1 : end - at - key.size());
        at += key.size();
        const QList<QByteArray> parts = line.replace('\r', ' ').simplified().split(' ');
        // "(atend)" points to a later comment; a later one is looked for.
        if (parts.size() != 4)
            continue;
        double v[4];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            v[i] = parts.at(i).toDouble(&ok);
            ok = ok && std::isfinite(v[i]);
        }
        if (!ok)
            continue;
        const double w = v[2] - v[0];
        const double h = v[3] - v[1];
        // The upper bound also refuses an infinite side, which two finite but huge corners can
        // produce when subtracted.
        if (!(w > 0 && h > 0 && w <= MaxSidePoints && h <= MaxSidePoints))
            return QSizeF();
        return QSizeF(w, h);
    }
    return QSizeF();
}

bool EpsImageHandler::loadSource() const
{
    if (m_sourceRead)
        return !m_source.isEmpty();
    // Set before anything can fail, so a failed attempt is remembered too: later calls see an
    // empty source and answer false without touching the partly read device.
    m_sourceRead = true;
    QIODevice *in = device();
    if (!in)
        return false;
    // Qt 5's read(n) allocates n bytes at once: the bytes are read in pieces instead, as
    // many as the file says it holds, then further pieces only while more come.
    const qint64 known = in->isSequential() ? 0 : qMax<qint64>(0, in->size() - in->pos());
    if (known > MaxSourceBytes)
        return false;
    QByteArray bytes;
    qint64 total = 0;
    for (;;) {
        // The cap leaves room for one byte over the limit. With exactly 256 MiB read the piece is
        // 1 byte, and if that byte arrives the source is refused; without it, an oversized stream
        // would be cut short unnoticed. The sum still fits the int that resize() takes.
        const qint64 piece = qMin(total < known ? known - total : ReadPieceBytes, MaxSourceBytes + 1 - total);
        if (total >= known && in->atEnd())
            break;
        bytes.resize(int(total + piece));
        const qint64 got = in->read(bytes.data() + total, piece);
        if (got <= 0)
            break;
        total += got;
        if (total > MaxSourceBytes)
            return false;
    }
    // Cuts off the unfilled end of the last piece, then frees spare capacity, as the copy is kept
    // as long as the handler.
    bytes.resize(int(total));
    bytes.squeeze();
    m_source = bytes;
    return !m_source.isEmpty();
}

QVariant EpsImageHandler::option(ImageOption option) const
{
    if (option != Size || !loadSource())
        return QVariant();
    const QSizeF points = boundingBox(m_source);
    if (points.isEmpty())
        return QSize(-1, -1);
    // In points, whatever resolution is set, and rounded up: a width of 595.2 answers 596.
    return QSize(int(std::ceil(points.width())), int(std::ceil(points.height())));
}

void EpsImageHandler::setOption(ImageOption option, const QVariant &value)
{
    if (option != ScaledSize)
        return;
    const QSize size = value.toSize();
    // The width selects the option, so 3, 4 and 5 are never taken as real widths. Values are
    // clamped rather than refused: QSize(3, 5000) sets 2400 dpi and QSize(4, 7) sets Cmyk. Only a
    // height of exactly 2 turns anti-aliasing on, so a partial check state turns it off.
    switch (size.width()) {
    case ResolutionCode:
        m_dpi = qBound(MinDpi, size.height(), MaxDpi);
        break;
    case ModelCode:
        m_model = qBound(int(Grey), size.height(), int(Cmyk));
        break;
    case AntiAliasingCode:
        m_antiAliasing = size.height() == AntiAliasingOn;
        break;
    default:
        m_scaledSize = size;
        break;
    }
}

bool EpsImageHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ScaledSize;
}

bool EpsImageHandler::read(QImage *image)
{
    // An option set through the scaled size is answered with no picture.
    if (!image || m_scaledSize.width() == ResolutionCode || m_scaledSize.width() == ModelCode
        || m_scaledSize.width() == AntiAliasingCode)
        return false;
    if (!loadSource())
        return false;
    const QSizeF points = boundingBox(m_source);
    if (points.isEmpty())
        return false;
    // Rounded up so that a partly covered pixel counts: 200 points at 300 dpi are 833.3, hence 834
    // pixels.
    const qint64 w = qint64(std::ceil(points.width() * m_dpi / PointsPerInch));
    const qint64 h = qint64(std::ceil(points.height() * m_dpi / PointsPerInch));
    if (!ImageLimits::allowed(w, h, 4)) {
        qInfo().noquote() << ImageLimits::refusal(QStringLiteral("EPS picture"), w, h, 4);
        return false;
    }
    // Safe mode still lets a document write into the temporary folder: that is this one.
    QTemporaryDir work;
    if (!work.isValid())
        return false;
    const QString input = work.filePath(QStringLiteral("input.eps"));
    const QString output = work.filePath(QStringLiteral("output.png"));
    QFile source(input);
    if (!source.open(QIODevice::WriteOnly) || source.write(m_source) != m_source.size())
        return false;
    // Closing flushes the buffered bytes, so Ghostscript finds the complete file.
    source.close();
    const QString alphaBits = m_antiAliasing ? QStringLiteral("4") : QStringLiteral("1");
    // Rgb and Cmyk both render through the 24-bit colour device; only Grey differs.
    const QString deviceName = m_model == Grey ? QStringLiteral("pnggray") : QStringLiteral("png16m");
    // Batch mode without pauses makes Ghostscript exit by itself instead of waiting for a key.
    // EPSCrop makes the page the bounding box, which is what ties the output to the size checked
    // above.
    const QStringList arguments{QStringLiteral("-dSAFER"),
                                QStringLiteral("-dBATCH"),
                                QStringLiteral("-dNOPAUSE"),
                                QStringLiteral("-dNOPROMPT"),
                                QStringLiteral("-dQUIET"),
                                QStringLiteral("-dEPSCrop"),
                                QStringLiteral("-sDEVICE=") + deviceName,
                                QStringLiteral("-r%1").arg(m_dpi),
                                QStringLiteral("-dTextAlphaBits=") + alphaBits,
                                QStringLiteral("-dGraphicsAlphaBits=") + alphaBits,
                                QStringLiteral("-sOutputFile=") + output,
                                QStringLiteral("--"),
                                input};
    QString program;
    int timeout = DefaultTimeoutMs;
    {
        // Copied out in a short scope, so that the setters are not blocked while a rendering runs.
        QMutexLocker lock(&settingsMutex());
        program = programSetting();
        timeout = timeoutSetting();
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Makes the private folder the renderer's temporary folder; must be done before the start.
    for (const char *name : {"TMPDIR", "TEMP", "TMP"})
        environment.insert(QLatin1String(name), work.path());
    QProcess gs;
    gs.setProcessEnvironment(environment);
    gs.setWorkingDirectory(work.path());
    gs.setProcessChannelMode(QProcess::MergedChannels);
    gs.start(program, arguments);
    if (!gs.waitForStarted()) {
        qInfo() << "EPS reader: Ghostscript did not start";
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // Wakes at least every StopPollMs to ask about stopping and to check the clock, so the limit
    // can be overrun by about 100 ms. The state is tested first because waitForFinished() also
    // answers false for a process that has already ended.
    while (gs.state() != QProcess::NotRunning && !gs.waitForFinished(StopPollMs)) {
        // An empty callback is tested first, since calling one throws.
        const bool stopped = m_stopped && m_stopped();
        if (stopped || clock.elapsed() >= timeout) {
            gs.kill();
            // Waits for the killed process to go before the temporary folder is removed on return.
            gs.waitForFinished();
            qInfo() << (stopped ? "EPS reader: Ghostscript stopped as the read was cancelled"
                                : "EPS reader: Ghostscript stopped at the time limit");
            return false;
        }
    }
    // A clean exit alone is not enough: a document that draws no page may leave no output file.
    if (gs.exitStatus() != QProcess::NormalExit || gs.exitCode() != 0 || !QFile::exists(output))
        return false;
    QImage picture;
    if (!picture.load(output, "PNG"))
        return false;
    *image = picture.convertToFormat(QImage::Format_ARGB32);
    return !image->isNull();
}
