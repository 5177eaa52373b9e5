#include "GmicRunner.h"

#include <gmic.h>

#include <QRegularExpression>
#include <QtConcurrent>
#include <QSet>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <memory>
#include <new>
#include <thread>

namespace {

struct Arg
{
    double low;
    double high;
    bool integer;
    bool pixels; // a length in pixels: scaled with the picture
};

struct Command
{
    const char *name;
    QVector<Arg> args;
};

constexpr Arg real(double low, double high) { return {low, high, false, false}; }
constexpr Arg whole(double low, double high) { return {low, high, true, false}; }
constexpr Arg pixelsReal(double low, double high) { return {low, high, false, true}; }
constexpr Arg pixelsWhole(double low, double high) { return {low, high, true, true}; }

// The commands our dialogs write, pinned against the 2.9.4 standard library (`gmic -h`),
// with the ranges its filter definitions give.
const QVector<Command> &pinnedCommands()
{
    static const QVector<Command> table{
        // amplitude, type (gaussian, uniform, salt and pepper, poisson, rice)
        {"noise", {real(0, 200), whole(0, 4)}},
        // spatial and range deviations
        {"bilateral", {pixelsReal(0, 50), real(0, 100)}},
        // amplitude, sharpness, anisotropy, alpha, sigma
        {"smooth", {pixelsReal(0, 200), real(0, 2), real(0, 1), real(0, 10), real(0, 10)}},
        // pencil size, amplitude, hue, saturation
        {"fx_pencilbw", {real(0, 5), real(0, 200), real(0, 360), real(0, 1)}},
        // levels, keep values, uniform
        {"quantize", {whole(2, 16), whole(1, 1), whole(1, 1)}},
        // tones, dark size, bright size, shape, smoothness
        {"halftone", {whole(2, 32), pixelsWhole(2, 256), pixelsWhole(2, 256), whole(0, 5), real(0, 32)}},
        // columns and rows of the lattice, in pixels
        {"imagegrid", {pixelsWhole(2, 200), pixelsWhole(2, 200)}},
        // amplitude, radius, neighbourhood and average smoothness, cut, min, max
        {"normalize_local",
         {real(0, 60), pixelsWhole(1, 64), real(0, 40), real(0, 40), whole(0, 1), whole(0, 255), whole(0, 255)}},
        // inverse, centre (%), radius or angle point (%), horizon, left/right blur, dilation,
        // mirror, boundary, previous centre (%)
        {"fx_project_stereographic",
         {whole(0, 1), real(0, 100), real(0, 100), real(0, 100), real(0, 100), real(-10, 10), real(0, 20),
          real(-2, 2), whole(0, 3), whole(0, 3), real(0, 100), real(0, 100)}},
        // tangent radius, orthogonal radius (%), angle, sharpness, boundary, channels, value action
        {"fx_blur_linear",
         {pixelsReal(0, 100), real(0, 100), real(0, 180), real(0, 500), whole(0, 1), whole(0, 37), whole(0, 2)}},
        // amplitude (%), centre (%), sharpness, guides, channels, value action
        {"fx_blur_angular",
         {real(0, 20), real(0, 100), real(0, 100), real(0, 500), whole(0, 1), whole(0, 37), whole(0, 2)}},
        // centre (%), rim (%), x and y scale, symmetry, interpolation, boundary, reference circle
        {"fx_circle_transform",
         {real(0, 100), real(0, 100), real(0, 100), real(0, 100), real(-16, 16), real(-16, 16), whole(0, 2),
          whole(0, 1), whole(0, 3), whole(0, 1)}},
    };
    return table;
}

// Commands that read or write files, reach the network, show windows or run programs.
const QSet<QString> &refusedTokens()
{
    static const QSet<QString> tokens{
        QStringLiteral("i"),        QStringLiteral("input"),      QStringLiteral("input_glob"),
        QStringLiteral("o"),        QStringLiteral("output"),     QStringLiteral("outputn"),
        QStringLiteral("outputp"),  QStringLiteral("outputw"),    QStringLiteral("outputx"),
        QStringLiteral("ot"),       QStringLiteral("output_text"), QStringLiteral("m"),
        QStringLiteral("command"),  QStringLiteral("x"),          QStringLiteral("exec"),
        QStringLiteral("exec_out"), QStringLiteral("shell"),      QStringLiteral("camera"),
        QStringLiteral("d"),        QStringLiteral("display"),    QStringLiteral("d3d"),
        QStringLiteral("display3d"), QStringLiteral("w"),         QStringLiteral("window"),
        QStringLiteral("w0"),       QStringLiteral("w1"),         QStringLiteral("w2"),
        QStringLiteral("w3"),       QStringLiteral("up"),         QStringLiteral("update"),
        QStringLiteral("download"), QStringLiteral("network"),    QStringLiteral("files"),
        QStringLiteral("filename"), QStringLiteral("load"),       QStringLiteral("save"),
        QStringLiteral("run"),      QStringLiteral("cli_start"),  QStringLiteral("parse_gui"),
        QStringLiteral("parse_cli"), QStringLiteral("import"),    QStringLiteral("export"),
    };
    return tokens;
}

const Command *findCommand(const QString &name)
{
    for (const Command &c : pinnedCommands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Characters G'MIC expands (variables, expressions, selections, escapes) or that have no
// place in a line of numbers.
bool hasExpandingCharacter(const QString &line)
{
    static const QString refused = QStringLiteral("{}$[]@\\'`;|&<>~^*=!?#:/%");
    for (const QChar c : line)
        if (refused.contains(c) || c.category() == QChar::Other_Control || c.unicode() > 0x7e)
            return true;
    return false;
}

// Splits like G'MIC does: at blanks outside double quotes, quotes removed.
bool splitTokens(const QString &line, QStringList *tokens)
{
    QString current;
    bool quoted = false, any = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (any)
                tokens->append(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        tokens->append(current);
    return !quoted;
}

struct Step
{
    const Command *command;
    QVector<double> values;
};

bool parseArguments(const Command &command, const QString &token, QVector<double> *values)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QStringList parts = token.split(QLatin1Char(','));
    if (parts.size() != command.args.size())
        return false;
    for (int i = 0; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        if (!number.match(part).hasMatch())
            return false;
        bool ok = false;
        const double v = part.toDouble(&ok);
        const Arg &arg = command.args[i];
        if (!ok || !std::isfinite(v) || v < arg.low || v > arg.high)
            return false;
        if (arg.integer && v != std::floor(v))
            return false;
        values->append(v);
    }
    return true;
}

bool parseLine(const QString &line, QVector<Step> *steps)
{
    if (line.isEmpty() || line.size() > GmicRunner::kMaxLineLength || hasExpandingCharacter(line))
        return false;
    QString plain = line;
    plain.replace(QLatin1Char('\t'), QLatin1Char(' '));
    QStringList tokens;
    if (!splitTokens(plain, &tokens) || tokens.isEmpty())
        return false;
    for (const QString &token : tokens) {
        QString bare = token;
        while (bare.startsWith(QLatin1Char('+')) || bare.startsWith(QLatin1Char('-')))
            bare.remove(0, 1);
        if (bare.endsWith(QLatin1Char('.')))
            bare.chop(1);
        if (refusedTokens().contains(bare.toLower()))
            return false;
    }
    for (int i = 0; i < tokens.size();) {
        const Command *command = findCommand(tokens[i]);
        if (!command || i + 1 >= tokens.size())
            return false;
        Step step{command, {}};
        if (!parseArguments(*command, tokens[i + 1], &step.values))
            return false;
        steps->append(step);
        i += 2;
    }
    return !steps->isEmpty();
}

QString lineOf(const QVector<Step> &steps)
{
    QStringList parts;
    for (const Step &s : steps) {
        QStringList values;
        for (double v : s.values)
            values.append(QString::number(v, 'g', 10));
        parts.append(QLatin1String(s.command->name) + QLatin1Char(' ') + values.join(QLatin1Char(',')));
    }
    return parts.join(QLatin1Char(' '));
}

thread_local GmicRunner::Progress t_progress;

// G'MIC reads its abort flag as a plain bool; a helper thread copies the stop flag into
// it and reports the progress while the line runs.
class RunWatch
{
public:
    RunWatch(const Fx::StopFlag *stop, GmicRunner::Progress sink) : m_stop(stop), m_sink(std::move(sink))
    {
        m_thread = std::thread([this] { watch(); });
    }
    ~RunWatch()
    {
        m_done.store(true);
        m_thread.join();
    }
    bool *abortFlag() { return &m_abort; }
    float *progress() { return &m_progress; }
    bool aborted() const { return m_abort; }

private:
    void watch()
    {
        constexpr auto kPoll = std::chrono::milliseconds(5);
        int reported = -1;
        while (!m_done.load()) {
            if (Fx::stopped(m_stop))
                m_abort = true;
            const int percent = int(m_progress);
            if (m_sink && percent >= 0 && percent != reported) {
                reported = percent;
                m_sink(std::min(percent, 100));
            }
            std::this_thread::sleep_for(kPoll);
        }
    }

    const Fx::StopFlag *m_stop;
    GmicRunner::Progress m_sink;
    std::atomic<bool> m_done{false};
    bool m_abort = false;
    float m_progress = -1;
    std::thread m_thread;

};

// Rows in bands over the pool's threads: the copies in and out are a fair share of a run.
void forRows(int height, const std::function<void(int from, int to)> &work)
{
    constexpr int kBand = 64;
    QVector<int> starts;
    for (int y = 0; y < height; y += kBand)
        starts.append(y);
    QtConcurrent::blockingMap(starts, [&](int from) { work(from, std::min(height, from + kBand)); });
}

void toPlanes(const QImage &argb, gmic_image<float> &out, int channels)
{
    const int w = argb.width(), h = argb.height();
    out.assign(unsigned(w), unsigned(h), 1, unsigned(channels));
    const qint64 plane = qint64(w) * h;
    float *data = out._data;
    forRows(h, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const qint64 at = qint64(y) * w + x;
                data[at] = float(qRed(row[x]));
                data[at + plane] = float(qGreen(row[x]));
                data[at + 2 * plane] = float(qBlue(row[x]));
                if (channels > 3)
                    data[at + 3 * plane] = float(qAlpha(row[x]));
            }
        }
    });
}

int clamped(float v) { return std::isfinite(v) ? int(std::clamp(v, 0.0f, 255.0f) + 0.5f) : 0; }

// One interpreter per thread: reading the standard library costs more than most filters on
// a preview. Dropped after a failure, so no half-run state is kept.
std::unique_ptr<gmic> &threadInterpreter()
{
    thread_local std::unique_ptr<gmic> interpreter;
    return interpreter;
}

// The result back into a picture of the source's size.
QImage fromPlanes(const gmic_image<float> &img, const QImage &source)
{
    const int w = int(img._width), h = int(img._height), s = int(img._spectrum);
    if (w <= 0 || h <= 0 || s <= 0 || img._depth != 1)
        return QImage();
    QImage alphaSource = source;
    if (QSize(w, h) != source.size())
        alphaSource = source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull())
        return QImage();
    const qint64 plane = qint64(w) * h;
    const float *data = img._data;
    forRows(h, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
            const QRgb *src = reinterpret_cast<const QRgb *>(alphaSource.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const qint64 at = qint64(y) * w + x;
                const int r = clamped(data[at]);
                const int g = s >= 3 ? clamped(data[at + plane]) : r;
                const int b = s >= 3 ? clamped(data[at + 2 * plane]) : r;
                const int a = s == 2 ? clamped(data[at + plane]) : s >= 4 ? clamped(data[at + 3 * plane]) : qAlpha(src[x]);
                row[x] = qRgba(r, g, b, a);
            }
        }
    });
    if (out.size() != source.size())
        out = out.scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_ARGB32);
    return out;
}

// channels: 4 for RGBA, 3 for lines that work on colour alone (the alpha is kept).
bool execute(QImage &argb, const QList<QImage> &inputs, const QByteArray &line, const Fx::StopFlag *stop,
             int channels = 4)
{
    if (argb.isNull() || argb.format() != QImage::Format_ARGB32 || Fx::stopped(stop))
        return false;
    gmic_list<float> images;
    gmic_list<char> names;
    QImage result;
    bool aborted = false;
    try {
        images.assign(unsigned(1 + inputs.size()));
        toPlanes(argb, images[0], channels);
        for (int i = 0; i < inputs.size(); ++i)
            toPlanes(inputs[i].convertToFormat(QImage::Format_ARGB32), images[unsigned(i + 1)], 3);
        std::unique_ptr<gmic> &interpreter = threadInterpreter();
        if (!interpreter)
            interpreter = std::make_unique<gmic>();
        RunWatch watch(stop, t_progress);
        interpreter->run(line.constData(), images, names, watch.progress(), watch.abortFlag());
        aborted = watch.aborted();
    } catch (const gmic_exception &e) {
        threadInterpreter().reset();
        if (!Fx::stopped(stop))
            qWarning("gmic: the filter failed: %s", e.what());
        return false;
    } catch (const std::bad_alloc &) {
        threadInterpreter().reset();
        qWarning("gmic: out of memory");
        return false;
    } catch (...) {
        threadInterpreter().reset();
        qWarning("gmic: the filter failed");
        return false;
    }
    if (aborted)
        threadInterpreter().reset();
    if (aborted || Fx::stopped(stop) || images._width < 1)
        return false;
    result = fromPlanes(images[0], argb);
    if (result.isNull())
        return false;
    argb = result;
    return true;
}

} // namespace

bool GmicRunner::accepts(const QString &line)
{
    QVector<Step> steps;
    return parseLine(line, &steps);
}

QString GmicRunner::scaledLine(const QString &line, double factor)
{
    QVector<Step> steps;
    if (!parseLine(line, &steps) || !std::isfinite(factor) || factor <= 0)
        return QString();
    for (Step &s : steps)
        for (int i = 0; i < s.values.size(); ++i) {
            const Arg &arg = s.command->args[i];
            if (!arg.pixels)
                continue;
            double v = s.values[i] * factor;
            if (arg.integer)
                v = std::round(v);
            s.values[i] = std::clamp(v, arg.low, arg.high);
        }
    return lineOf(steps);
}

bool GmicRunner::run(QImage &argb, const QString &line, const Fx::StopFlag *stop)
{
    QVector<Step> steps;
    if (!parseLine(line, &steps)) {
        qWarning("gmic: refused a command line");
        return false;
    }
    return execute(argb, {}, lineOf(steps).toLatin1(), stop);
}

bool GmicRunner::runReduced(QImage &argb, const QString &line, const Fx::StopFlag *stop)
{
    const int longSide = std::max(argb.width(), argb.height());
    if (longSide <= kPreviewLongSide)
        return run(argb, line, stop);
    const double factor = double(kPreviewLongSide) / longSide;
    const QString scaled = scaledLine(line, factor);
    if (scaled.isEmpty()) {
        qWarning("gmic: refused a command line");
        return false;
    }
    QImage small = argb.scaled(argb.size() * factor, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32);
    if (!execute(small, {}, scaled.toLatin1(), stop))
        return false;
    argb = small.scaled(argb.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .convertToFormat(QImage::Format_ARGB32);
    return true;
}

bool GmicRunner::runOwnLine(QImage &argb, const QList<QImage> &inputs, const QByteArray &line,
                            const Fx::StopFlag *stop)
{
    return execute(argb, inputs, line, stop, 3);
}

GmicRunner::ProgressScope::ProgressScope(Progress sink) : m_previous(std::move(t_progress))
{
    t_progress = std::move(sink);
}

GmicRunner::ProgressScope::~ProgressScope() { t_progress = std::move(m_previous); }
