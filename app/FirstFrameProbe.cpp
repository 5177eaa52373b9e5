/*
 * Installs an application-wide event filter that waits for the first paint of a QQuickWidget,
 * removes itself and reports the resident memory from the event loop.
 */
#include "FirstFrameProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QQuickWidget>
#include <QTimer>

#include <cstdio>

namespace {
const char kVariable[] = "INKVANE_REPORT_FIRST_FRAME";

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The kernel gives this value in kB: "VmRSS: 12000 kB" yields 12000 * 1024 = 12288000 bytes.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}
} // namespace

FirstFrameProbe::FirstFrameProbe(bool quit) : QObject(QCoreApplication::instance()), m_quit(quit) {}

void FirstFrameProbe::installIfAsked()
{
    // The filter needs the application object, so this has to be called after that is constructed.
    // A variable set to an empty string counts as unset.
    if (!QCoreApplication::instance() || qEnvironmentVariableIsEmpty(kVariable))
        return;
    auto *probe = new FirstFrameProbe(qgetenv(kVariable) == "quit");
    QCoreApplication::instance()->installEventFilter(probe);
}

bool FirstFrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    // The paint runs right after this filter, and the frame goes out with it; the report
    // follows in the next turn.
    if (!m_seen && event->type() == QEvent::Paint && qobject_cast<QQuickWidget *>(watched)) {
        m_seen = true;
        QCoreApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, this, &FirstFrameProbe::report);
    }
    // False lets the event go on to its receiver; true would swallow the paint being measured.
    return false;
}

void FirstFrameProbe::report()
{
    std::printf("first-frame %lld\n", residentBytes());
    // Stdout is buffered when it goes to a pipe; flushing lets a waiting reader see the line at
    // once.
    std::fflush(stdout);
    if (m_quit)
        QCoreApplication::quit();
}
