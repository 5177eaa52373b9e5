#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// One process of the application per user. The first process holds a lock and a local
// server in the user's private runtime folder (XDG_RUNTIME_DIR, 0700); a later process
// sends it the values 2000 and 2001 and the 4096-byte hand-over block with its paths.
// Nothing lives in the shared temporary folder, where another user could take the names
// first, stop every start or read the paths.
class PlatformSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit PlatformSingleInstance(QObject *parent = nullptr);
    ~PlatformSingleInstance() override;

    // The user's private folder for the lock and the server: XDG_RUNTIME_DIR, else a
    // folder of this user's alone in the temporary folder, else one in the data folder;
    // "" when none is private.
    static QString privateFolder();
    // Names carry the user id, so that two users of one machine never meet.
    static QString lockPath();
    static QString serverName();

    // True when this process is the first one. Never waits: the lock is held for the
    // process's life and goes with it, however it ends. Without a private folder the
    // process runs as a first one.
    bool acquire();
    bool isFirst() const { return m_first; }

    // Second process: sends the paths (when handOver) to the first. False when the first
    // did not answer within a few seconds.
    bool handOver(const QStringList &paths, bool handOver);

    // First process: reads and clears the last hand-over; empty when none.
    static QStringList takeHandover();

    // Releases the lock and the server (shutdown).
    void release();

signals:
    // The hand-over message of a later process (wParam 2000, lParam 2001).
    void messageReceived(int wParam, int lParam);

private:
    bool listen();

    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
    bool m_first = false;
};
