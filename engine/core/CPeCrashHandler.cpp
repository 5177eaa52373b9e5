#include "CPeCrashHandler.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Everything the handler needs is formatted here beforehand: inside a signal
// handler only async-signal-safe calls are allowed, so no allocation, no
// stdio and no localtime.
constexpr size_t kHeaderSize = 8192;
constexpr size_t kFolderSize = 4096;
constexpr int kMaxFrames = 64;

struct Record {
    char header[kHeaderSize];
    size_t headerLen;
    char folder[kFolderSize];
    size_t folderLen;
};

// Two records so that a second init never rewrites the one a crashing
// thread may be reading.
Record g_records[2];
std::atomic<int> g_active{-1};
std::atomic<bool> g_installed{false};
std::atomic<bool> g_crashing{false};

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The handler must run even when the stack has overflowed.
alignas(16) char g_altStack[64 * 1024];

size_t copyInto(char *dst, size_t cap, const QByteArray &src)
{
    const size_t n = std::min(cap, size_t(src.size()));
    std::memcpy(dst, src.constData(), n);
    return n;
}

void writeAll(int fd, const char *data, size_t len)
{
    while (len > 0) {
        const ssize_t n = ::write(fd, data, len);
        if (n <= 0)
            return;
        data += n;
        len -= size_t(n);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

// Writes value as exactly width digits.
char *putDigits(char *p, long value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

char *putNumber(char *p, long value)
{
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        *p++ = '-';
    while (n > 0)
        *p++ = digits[--n];
    return p;
}

// yyMMdd-hhmmss of t in UTC (days-to-civil conversion by H. Hinnant).
char *putTimeStamp(char *p, time_t t)
{
    long secs = long(t);
    long days = secs / 86400;
    long rem = secs % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long day = doy - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    p = putDigits(p, year % 100, 2);
    p = putDigits(p, month, 2);
    p = putDigits(p, day, 2);
    *p++ = '-';
    p = putDigits(p, rem / 3600, 2);
    p = putDigits(p, (rem / 60) % 60, 2);
    p = putDigits(p, rem % 60, 2);
    return p;
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "?";
    }
}

void writeReport(const Record &rec, int sig)
{
    if (rec.folderLen == 0)
        return;
    char path[kFolderSize + 64];
    char *p = path;
    std::memcpy(p, rec.folder, rec.folderLen);
    p += rec.folderLen;
    static const char kPrefix[] = "/crash-";
    std::memcpy(p, kPrefix, sizeof(kPrefix) - 1);
    p += sizeof(kPrefix) - 1;
    p = putTimeStamp(p, time(nullptr));
    static const char kSuffix[] = ".txt";
    std::memcpy(p, kSuffix, sizeof(kSuffix));

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeAll(fd, rec.header, rec.headerLen);
    char line[64];
    char *q = line;
    static const char kSignal[] = "signal: ";
    std::memcpy(q, kSignal, sizeof(kSignal) - 1);
    q += sizeof(kSignal) - 1;
    q = putNumber(q, sig);
    *q++ = ' ';
    writeAll(fd, line, size_t(q - line));
    writeText(fd, signalName(sig));
    writeText(fd, "\nbacktrace:\n");
    void *frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    writeText(fd, "\n");
    ::close(fd);
}

void onFatalSignal(int sig, siginfo_t *, void *)
{
    // One report per process: a second thread that faults meanwhile waits
    // for the first to end the process.
    if (g_crashing.exchange(true)) {
        for (;;)
            pause();
    }
    const int active = g_active.load();
    if (active >= 0)
        writeReport(g_records[active], sig);

    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof(dfl));
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // Delivered with the default action once the handler returns (a real
    // fault also repeats on return).
    raise(sig);
}

QByteArray headerText(const CPeCrashSettingInfo &info)
{
    QByteArray text;
    const auto line = [&text](const char *name, const QString &value) {
        QByteArray v = value.toUtf8();
        v.replace('\n', ' ');
        text += name;
        text += ": ";
        text += v;
        text += '\n';
    };
    line("product", info.productCode);
    line("version", info.productVersion);
    line("cpu", info.cpuInfo);
    line("system", info.sysInfo);
    return text;
}

void installHandlers()
{
    stack_t ss;
    std::memset(&ss, 0, sizeof(ss));
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof(g_altStack);
    sigaltstack(&ss, nullptr);

    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_sigaction = onFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals)
        sigaction(sig, &sa, nullptr);
}

} // namespace

void CPeCrashHandler::init(CPeCrashSettingInfo info)
{
    const int next = g_active.load() == 0 ? 1 : 0;
    Record &rec = g_records[next];
    rec.headerLen = copyInto(rec.header, kHeaderSize, headerText(info));
    QString folder = QDir::cleanPath(info.cacheFolder);
    if (!info.cacheFolder.isEmpty())
        QDir().mkpath(folder);
    else
        folder.clear();
    rec.folderLen = copyInto(rec.folder, kFolderSize - 1, QFile::encodeName(folder));
    g_active.store(next);

    if (g_installed.exchange(true))
        return;
    // The first backtrace() loads libgcc, which allocates: do it now.
    void *frames[4];
    backtrace(frames, 4);
    installHandlers();
}
