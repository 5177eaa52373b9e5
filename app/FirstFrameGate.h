#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <functional>

// Start-up work that the window's first frame need not wait for (services, network,
// workers, file writes) waits here until that frame is out. Only the application's start
// arms the gate; unarmed (tests, tools) it is open and work runs at once.
class FirstFrameGate : public QObject
{
    Q_OBJECT

public:
    static FirstFrameGate *instance();

    // Holds work from now on, until open(); opens by itself after fallbackMs for a window
    // that never paints (started minimised or hidden).
    void arm(int fallbackMs = DefaultFallbackMs);
    bool isOpen() const { return !m_armed || m_open; }
    // Runs work now when the gate is open, else when it opens, in the order asked, on the
    // gate's thread. The context is required: work whose context is gone by then is dropped.
    void whenOpen(QObject *context, std::function<void()> work);

    static constexpr int DefaultFallbackMs = 3000;

public slots:
    void open();

signals:
    void opened();

private:
    explicit FirstFrameGate(QObject *parent);

    struct Pending {
        QPointer<QObject> context;
        std::function<void()> work;
    };
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_open{false};
    QVector<Pending> m_pending;
    QTimer m_fallback;
};
