/*
 * Turns a filter line given as text into a checked list of steps and runs it through the G'MIC
 * plugin. parseLine pairs each command with its arguments, and lineOf writes the steps back as
 * text, so the library gets table names and reformatted numbers instead of the caller's own
 * characters. run and runReduced take that route, while runOwnLine hands its line over unparsed.
 * All three end in execute, which reports to the calling thread's progress sink.
 */
#include "GmicRunner.h"

#include "GmicPlugin.h"
#include "PluginLibrary.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <cmath>

namespace {

// Both bounds are inclusive, so equal ones pin an argument to a single value: quantize takes
// nothing but 1 for its last two.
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
    // Works on the colours alone: the picture's alpha is kept, so its transparent parts stay so.
    bool colourOnly = false;
};

constexpr Arg real(double low, double high) { return {low, high, false, false}; }
constexpr Arg whole(double low, double high) { return {low, high, true, false}; }
constexpr Arg pixelsReal(double low, double high) { return {low, high, false, true}; }
constexpr Arg pixelsWhole(double low, double high) { return {low, high, true, true}; }

// The commands our dialogs write, pinned against the 2.9.4 standard library (`gmic -h`),
// with the ranges its filter definitions give.
const QVector<Command> &pinnedCommands()
{
    // Built on the first call and never changed afterwards, so the pointers that findCommand gives
    // out and Step stores stay valid.
    static const QVector<Command> table{
        // amplitude, type (gaussian, uniform, salt and pepper, poisson, rice)
        {"noise", {real(0, 200), whole(0, 4)}, true},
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
    // Entries are in lower case without sign or trailing dot, because parseLine brings a token to
    // that form before it looks here.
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
    // Point, comma, plus, minus and double quote are left out because numbers and quoting need
    // them.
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
    // any marks that a token has begun, even an empty one: a pair of quotes alone yields an empty
    // token, while several blanks in a row yield none.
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

// Holds one value for each entry of command->args, in the same order; scaledLine relies on this
// when it indexes both with one counter.
struct Step
{
    const Command *command;
    QVector<double> values;
};

// For noise, 20,0 gives the values 20 and 0, while 20 alone fails on the count and 20,5 on the
// upper bound of 4. After a failure values may still hold the earlier numbers.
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
        // An exponent can pass the pattern and still be too large for a double, as in 1e999, hence
        // the tests before the range.
        if (!ok || !std::isfinite(v) || v < arg.low || v > arg.high)
            return false;
        if (arg.integer && v != std::floor(v))
            return false;
        values->append(v);
    }
    return true;
}

// Reads the line as strict pairs of command and arguments; one bad pair refuses the whole line.
// steps may be partly filled after a false answer, so callers must not use it then.
bool parseLine(const QString &line, QVector<Step> *steps)
{
    if (line.isEmpty() || line.size() > GmicRunner::kMaxLineLength || hasExpandingCharacter(line))
        return false;
    QString plain = line;
    plain.replace(QLatin1Char('\t'), QLatin1Char(' '));
    QStringList tokens;
    if (!splitTokens(plain, &tokens) || tokens.isEmpty())
        return false;
    // Arguments are tested here as well as commands. Leading signs and one trailing dot come off
    // first, so -O. is compared as o.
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

// Writes the form parseLine accepts again. Ten significant digits may round a value slightly, and
// a small one can come out as 1e-05, which the number pattern allows.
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

// Colour channels only when every step works on colour alone; otherwise the alpha goes
// through the line with the colours.
int channelsOf(const QVector<Step> &steps)
{
    // One step that is not colour-only is enough for four channels: noise alone gives 3, noise
    // followed by smooth gives 4.
    const bool colourOnly =
        std::all_of(steps.cbegin(), steps.cend(), [](const Step &s) { return s.command->colourOnly; });
    return colourOnly ? 3 : 4;
}

thread_local GmicRunner::Progress t_progress;

// channels: 4 for RGBA, 3 for lines that work on colour alone (the alpha is kept).
bool execute(QImage &argb, const QList<QImage> &inputs, const QByteArray &line, const Fx::StopFlag *stop,
             int channels = 4)
{
    if (argb.isNull() || argb.format() != QImage::Format_ARGB32 || Fx::stopped(stop))
        return false;
    // Looked up once, on the first call that gets this far, and kept while the program runs; if it
    // was null, later calls return false without another try.
    static const auto run = PluginLibrary::entry<GmicPlugin::Execute>(GmicPlugin::FileName, GmicPlugin::EntryName);
    if (!run)
        return false;
    QByteArray error;
    const int result = run(argb, inputs, line, stop, channels, t_progress, &error);
    // A failure after the flag was raised is taken as part of stopping and is not logged.
    if (result == GmicPlugin::Failed && !Fx::stopped(stop)) {
        if (error.isEmpty())
            qWarning("gmic: the filter failed");
        else
            qWarning("gmic: the filter failed: %s", error.constData());
    } else if (result == GmicPlugin::OutOfMemory) {
        qWarning("gmic: out of memory");
    }
    return result == GmicPlugin::Done;
}

} // namespace

bool GmicRunner::accepts(const QString &line)
{
    QVector<Step> steps;
    return parseLine(line, &steps);
}

// At factor 0.25, imagegrid 20,20 becomes imagegrid 5,5; at 0.05 the resulting 1 is lifted to the
// lower bound of 2. Arguments not marked as pixels keep their values.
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
            // Clamping after rounding keeps each value inside its range, so the text made from it
            // passes parseLine again in runReduced.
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
    return execute(argb, {}, lineOf(steps).toLatin1(), stop, channelsOf(steps));
}

// The picture is replaced only after the filter succeeded, so a refusal, stop or failure leaves it
// as it was. A null picture has a long side of 0 and goes to run, where execute turns it down.
bool GmicRunner::runReduced(QImage &argb, const QString &line, const Fx::StopFlag *stop)
{
    const int longSide = std::max(argb.width(), argb.height());
    if (longSide <= kPreviewLongSide)
        return run(argb, line, stop);
    const double factor = double(kPreviewLongSide) / longSide;
    const QString scaled = scaledLine(line, factor);
    QVector<Step> steps;
    // scaledLine returns text, so it is parsed once more to get the steps that channelsOf needs.
    if (scaled.isEmpty() || !parseLine(scaled, &steps)) {
        qWarning("gmic: refused a command line");
        return false;
    }
    QImage small = argb.scaled(argb.size() * factor, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32);
    if (!execute(small, {}, scaled.toLatin1(), stop, channelsOf(steps)))
        return false;
    // The aspect ratio is ignored on the way back because the reduced size was rounded; keeping it
    // could miss the original size by some pixels.
    argb = small.scaled(argb.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .convertToFormat(QImage::Format_ARGB32);
    return true;
}

bool GmicRunner::runOwnLine(QImage &argb, const QList<QImage> &inputs, const QByteArray &line,
                            const Fx::StopFlag *stop)
{
    // Nothing is parsed here, so characters and commands that parseLine would refuse reach the
    // plugin; the line must come from the program itself.
    return execute(argb, inputs, line, stop, 3);
}

// The old sink is moved out in the initialiser, before the body installs the new one, which lets
// scopes nest.
GmicRunner::ProgressScope::ProgressScope(Progress sink) : m_previous(std::move(t_progress))
{
    t_progress = std::move(sink);
}

// Scopes must end in reverse order and on the thread that made them, since the sink goes back into
// that thread's own variable.
GmicRunner::ProgressScope::~ProgressScope() { t_progress = std::move(m_previous); }
