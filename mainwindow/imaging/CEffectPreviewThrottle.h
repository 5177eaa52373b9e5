#pragma once

#include <QByteArray>

// The lazy preview throttle: a preview block is applied once it has stayed the newest for
// one interval, and never twice in a row. The values are shared by every window of the
// process; all calls come from the GUI thread.
class CEffectPreviewThrottle {
public:
    static constexpr int DefaultIntervalMs = 1000;

    enum class Tick {
        Wait, // something changed or the interval has not passed: tick again later
        Settled, // the newest block is stable: apply it when it differs from the applied one
    };

    static CEffectPreviewThrottle& instance();

    // Milliseconds since the process started, never 0 (0 marks "nothing pending").
    static qint64 now();
    int intervalMs() const { return m_intervalMs; }
    void setIntervalMs(int ms) { m_intervalMs = ms > 0 ? ms : DefaultIntervalMs; }

    void offer(const QByteArray& block, qint64 nowMs);
    Tick tick(qint64 nowMs);
    // After a settled tick: true (with the block) when it differs from the one last
    // applied; the block counts as applied either way.
    bool takeForApply(QByteArray* block);
    void reset();

    bool idle() const { return m_seenTime == 0; }
    QByteArray latest() const { return m_latest; }

private:
    QByteArray m_latest;
    QByteArray m_seen;
    qint64 m_seenTime = 0;
    QByteArray m_applied;
    int m_intervalMs = DefaultIntervalMs;
};
