#pragma once

#include <QObject>
#include <QSharedMemory>
#include <QStringList>
#include <memory>

class QLocalServer;

// One process of the application per user. The first process owns the hand-over
// block and a local server; a later process writes its paths into the block and
// tells the first one through the server with the values 2000 and 2001.
class PlatformSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit PlatformSingleInstance(QObject *parent = nullptr);
    ~PlatformSingleInstance() override;

    // Names carry the user id, so that two users of one machine never meet.
    static QString semaphoreKey();
    static QString blockKey();
    static QString serverName();

    // True when this process is the first one. A block left behind by a process
    // that crashed (nobody answers on the server) is reclaimed.
    bool acquire();
    bool isFirst() const { return m_first; }

    // Second process: writes the paths (when handOver) and notifies the first.
    void handOver(const QStringList &paths, bool handOver);

    // First process: reads and clears a hand-over; empty when none or the block is gone.
    static QStringList takeHandover();

    // Releases the block and the server (shutdown).
    void release();

signals:
    // The hand-over message of a later process (wParam 2000, lParam 2001).
    void messageReceived(int wParam, int lParam);

private:
    bool listen();
    static bool firstInstanceAnswers();

    std::unique_ptr<QSharedMemory> m_block;
    QLocalServer *m_server = nullptr;
    bool m_first = false;
};
