#pragma once

#include <QObject>
#include <QTimer>

// The delay of a hover tip, for QML: a Timer's restart(), stop(), running and triggered()
// on a plain timer. QML's own Timer runs on the animation clock, and restarting and
// stopping several of them within one turn of the event loop (tabs sliding under a resting
// pointer) left that clock stopped twice.
class RestTimer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
public:
    explicit RestTimer(QObject *parent = nullptr);

    int interval() const { return m_timer.interval(); }
    void setInterval(int ms);
    bool isRunning() const { return m_timer.isActive(); }

    Q_INVOKABLE void restart();
    Q_INVOKABLE void stop();

signals:
    void intervalChanged();
    void runningChanged();
    void triggered();

private:
    QTimer m_timer;
};
