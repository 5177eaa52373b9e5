/*
 * Throttles log lines with one single-shot timer: while it runs, refusals are only counted, and
 * its timeout writes the count.
 */
#include "RefusalLog.h"

#include "Log.h"

RefusalLog::RefusalLog(int intervalMs, QObject *parent)
    : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(intervalMs);
    connect(&m_quiet, &QTimer::timeout, this, &RefusalLog::writeCount);
}

void RefusalLog::refused(const QString &seqid, const QString &why)
{
    if (m_quiet.isActive()) {
        ++m_unwritten;
        m_lastWhy = why;
        return;
    }
    writeLog(QStringLiteral("transfer: refused offer %1 at once, %2").arg(seqid, why));
    m_quiet.start();
}

void RefusalLog::writeCount()
{
    if (m_unwritten == 0)
        return;
    writeLog(QStringLiteral("transfer: refused %1 more offers at once, the last as %2").arg(m_unwritten).arg(m_lastWhy));
    m_unwritten = 0;
    // A continuing flood gives one line per interval. An interval without refusals leaves the
    // timer stopped, so the next refusal is written directly.
    m_quiet.start();
}
