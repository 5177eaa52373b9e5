/*
 * Keeps the recorded lines in one list for the whole process, guarded by a mutex, and the on/off
 * switch in an atomic that is read without the lock.
 */
#include "CEngineCallLog.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {
std::atomic<bool> logEnabled{false};
QMutex logMutex;
QStringList &logLines()
{
    static QStringList lines;
    return lines;
}
} // namespace

void CEngineCallLog::setEnabled(bool on) { logEnabled.store(on); }
bool CEngineCallLog::isEnabled() { return logEnabled.load(); }

void CEngineCallLog::append(const QString &line)
{
    QMutexLocker lock(&logMutex);
    logLines().append(line);
}

QStringList CEngineCallLog::lines()
{
    QMutexLocker lock(&logMutex);
    // Returns a copy taken under the lock.
    return logLines();
}

void CEngineCallLog::clear()
{
    QMutexLocker lock(&logMutex);
    logLines().clear();
}
