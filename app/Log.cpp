#include "Log.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTextStream>
#include <atomic>
#include <memory>

namespace {

constexpr qint64 MaxKeptSize = 100000;

struct LogState {
    QMutex mutex;
    std::unique_ptr<QFile> file;
    QTextStream stream;
    QElapsedTimer clock;
    qint64 previous = 0;
};

LogState &state()
{
    static LogState s;
    return s;
}

} // namespace

QString formatLogInterval(qint64 milliseconds)
{
    return QString::number(double(milliseconds), 'g', 3);
}

QString formatLogLine(const QString &timeStamp, qint64 milliseconds, const QString &message)
{
    return timeStamp + formatLogInterval(milliseconds) + QLatin1String(">>") + message;
}

QString redactSecrets(const QString &text)
{
    static const QRegularExpression token(QStringLiteral("token=[^&\\s\"']*"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!text.contains(QLatin1String("token="), Qt::CaseInsensitive))
        return text;
    QString out = text;
    out.replace(token, QStringLiteral("token=<redacted>"));
    return out;
}

namespace {
QtMessageHandler previousHandler = nullptr;
std::atomic<bool> debugIntoLog {false};
// Set while writeLog echoes its own line: in the file already, it goes on to the console.
thread_local bool echoing = false;

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "debug";
}

void redactingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (debugIntoLog && !echoing) {
        writeLogLine(QLatin1String(levelName(type)) + QLatin1String(": ") + message, false);
        // Debug and info lines are for the log only; the console keeps what needs a look.
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
    }
    if (previousHandler)
        previousHandler(type, context, redactSecrets(message));
}
} // namespace

void keepDebugOutputInLog(bool on)
{
    debugIntoLog = on;
}

void installRedactingMessageHandler()
{
    // Installing twice keeps the handler that was there before the first time.
    const QtMessageHandler current = qInstallMessageHandler(redactingHandler);
    if (current != redactingHandler)
        previousHandler = current;
}

void openLog(const QString &path)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.file)
        return;
    const QFileInfo info(path);
    if (info.exists() && info.size() > MaxKeptSize)
        QFile::remove(path);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    s.file = std::move(file);
    s.stream.setDevice(s.file.get());
    s.clock.restart();
    s.previous = s.clock.elapsed();
}

void writeLog(const QString &message)
{
    writeLogLine(message, true);
}

void writeLogLine(const QString &message, bool echo)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.file)
        return;
    const qint64 now = s.clock.elapsed();
    // A monotonic clock never goes back; clamp all the same.
    const qint64 interval = qMax<qint64>(0, now - s.previous);
    s.previous = now;
    const QString line = formatLogLine(
        QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss>>")), interval,
        redactSecrets(message));
    s.stream << line << '\n';
    s.stream.flush();
    if (!echo)
        return;
    lock.unlock();
    echoing = true;
    qDebug().noquote() << line + QLatin1String("\r\n");
    echoing = false;
}

void closeLog()
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.file)
        return;
    s.stream.setDevice(nullptr);
    s.file->close();
    s.file.reset();
}
