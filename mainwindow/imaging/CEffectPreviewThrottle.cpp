/*
 * Tracks three copies of a preview block: the newest offered, the one last seen by a tick, and the
 * one last applied. Callers offer blocks, tick until settled, then take the block.
 */
#include "CEffectPreviewThrottle.h"

#include <QElapsedTimer>

CEffectPreviewThrottle& CEffectPreviewThrottle::instance()
{
    static CEffectPreviewThrottle throttle;
    return throttle;
}

qint64 CEffectPreviewThrottle::now()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() + 1;
}

void CEffectPreviewThrottle::offer(const QByteArray& block, qint64 nowMs)
{
    m_latest = block;
    if (m_seenTime == 0) {
        m_seen = block;
        m_seenTime = nowMs;
    }
}

CEffectPreviewThrottle::Tick CEffectPreviewThrottle::tick(qint64 nowMs)
{
    // A change restarts the interval: seen at 5000 with an interval of 1000, a block settles at
    // 6000 at the earliest.
    if (m_latest != m_seen) {
        m_seen = m_latest;
        m_seenTime = nowMs;
        return Tick::Wait;
    }
    if (nowMs - m_seenTime < m_intervalMs)
        return Tick::Wait;
    return Tick::Settled;
}

bool CEffectPreviewThrottle::takeForApply(QByteArray* block)
{
    const bool changed = m_latest != m_applied;
    m_applied = m_latest;
    if (changed && block)
        *block = m_latest;
    return changed;
}

void CEffectPreviewThrottle::reset()
{
    m_latest.clear();
    m_seen.clear();
    m_applied.clear();
    m_seenTime = 0;
}
