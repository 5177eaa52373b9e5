/*
 * Writes the application's log file and filters Qt's messages on their way to it and the console.
 * openLog checks folder and file, then keeps the open file in one shared, mutex-guarded state;
 * before that, and after closeLog, lines are dropped quietly. writeLogLine redacts tokens, escapes
 * control characters, adds time and interval, writes the line and may echo it through qDebug. The
 * message handler, once installed, redacts what goes to the console and, when switched on, passes
 * messages to writeLogLine.
 */
#include "Log.h"

#include "PlatformPaths.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes, compared once at opening: a file of 100000 is kept, one of 100001 is emptied; growth
// while the log is open is not checked.
constexpr qint64 MaxKeptSize = 100000;
constexpr mode_t OwnerOnlyFolder = 0700;
constexpr mode_t OwnerOnlyFile = 0600;
constexpr ushort FirstPrintable = 0x20;
constexpr ushort Delete = 0x7f;
constexpr ushort LastC1Control = 0x9f;
constexpr ushort LineSeparator = 0x2028;
constexpr ushort ParagraphSeparator = 0x2029;

// The mutex guards the other fields; a null file means that no log is open.
struct LogState {
    QMutex mutex;
    // Unbuffered, with no stream over it: a write that fails (a full disk) loses that line
    // only, and the next one is tried again.
    std::unique_ptr<QFile> file;
    QElapsedTimer clock;
    qint64 previous = 0;
};

LogState &state()
{
    static LogState s;
    return s;
}

} // namespace

QString applicationLogPath()
{
    return PlatformPaths::dataFolder() + QStringLiteral("log/VDLog.txt");
}

// A backslash already in the text stays as it is, so a literal "\n" and an escaped line feed look
// alike in the log.
QString escapeControlCharacters(const QString &text)
{
    // C0 and C1 controls, and the line and paragraph separators some viewers break at.
    const auto isControl = [](QChar c) {
        const ushort u = c.unicode();
        return u < FirstPrintable || (u >= Delete && u <= LastC1Control) || u == LineSeparator
               || u == ParagraphSeparator;
    };
    if (std::none_of(text.begin(), text.end(), isControl))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!isControl(c)) {
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case LineSeparator:
        case ParagraphSeparator:
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default:
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString formatLogInterval(qint64 milliseconds)
{
    // Three significant digits: 50 gives "50", but 1234 gives "1.23e+03".
    return QString::number(double(milliseconds), 'g', 3);
}

QString formatLogLine(const QString &timeStamp, qint64 milliseconds, const QString &message)
{
    return timeStamp + formatLogInterval(milliseconds) + QLatin1String(">>") + message;
}

QString redactSecrets(const QString &text)
{
    // The value ends at "&", white space or a quote: "access_token=abc&x=1" becomes
    // "access_token=<redacted>&x=1".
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
        // Passed on unredacted, since writeLogLine redacts it; no echo, as this handler decides
        // itself what the console gets.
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
    // A second call gets redactingHandler itself back; stored as previousHandler, it would call
    // itself without end.
    if (current != redactingHandler)
        previousHandler = current;
}

namespace {

int refuseLog(QString *refusal, const char *why)
{
    *refusal = QString::fromLatin1(why);
    return -1;
}

// Another local user must not steer the log onto a file of their choosing: the folder is
// this user's own and no link, and so is the file.
int openPrivateLogFile(const QString &path, bool mayCut, QString *refusal)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    struct stat info {};
    // lstat looks at a link itself, not at its target, so a linked folder fails the S_ISDIR test
    // below.
    if (::lstat(folderName.constData(), &info) != 0) {
        if (!PlatformPaths::makePrivateDir(folder) || ::lstat(folderName.constData(), &info) != 0)
            return refuseLog(refusal, "the folder cannot be made");
    }
    if (!S_ISDIR(info.st_mode))
        return refuseLog(refusal, "the folder is a link or no folder");
    if (info.st_uid != ::geteuid())
        return refuseLog(refusal, "the folder belongs to another user");
    ::chmod(folderName.constData(), OwnerOnlyFolder);
    // O_NOFOLLOW fails on a link as the last part of the path; O_APPEND puts each write at the
    // current end of the file, also when another process adds to it.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, OwnerOnlyFile);
    if (fd < 0)
        return refuseLog(refusal, "the file cannot be opened or is a link");
    // Looks at the opened descriptor, not the path, so that the file examined is the one written
    // to; from here on each refusal must close fd.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return refuseLog(refusal, "the file is no plain file of this user's");
    }
    ::fchmod(fd, OwnerOnlyFile);
    if (mayCut && info.st_size > MaxKeptSize && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return refuseLog(refusal, "the file cannot be started afresh");
    }
    return fd;
}

} // namespace

bool openLog(const QString &path, bool mayCut)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.file)
        return false;
    QString refusal;
    const int fd = openPrivateLogFile(path, mayCut, &refusal);
    if (fd < 0) {
        // Warnings may be routed into the log, whose lock this holds.
        lock.unlock();
        qWarning().noquote() << "log: not written to" << path + QLatin1Char(':') << refusal;
        return false;
    }
    auto file = std::make_unique<QFile>();
    // AutoCloseHandle leaves closing fd to the QFile once open succeeds; on failure it is closed
    // by hand.
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    s.file = std::move(file);
    s.clock.restart();
    s.previous = s.clock.elapsed();
    return true;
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
    // With previous at 1200 and now at 1250, the interval is 50 and the next one counts from 1250.
    s.previous = now;
    // Redacting comes before escaping: a line feed ends a token's value, but written as "\n" it no
    // longer would, and the text after it would be hidden too.
    const QString line = formatLogLine(
        QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss>>")), interval,
        escapeControlCharacters(redactSecrets(message)));
    s.file->write((line + QLatin1Char('\n')).toUtf8());
    s.file->unsetError();
    if (!echo)
        return;
    // The echo runs the message handler inside this call; without the lock, other threads can go
    // on logging while the console is written.
    lock.unlock();
    // QDebug hands over its text when the temporary is destroyed, at the end of the statement, so
    // the handler runs while echoing is set.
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
    s.file->close();
    s.file.reset();
}

QString logClockTime()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}
