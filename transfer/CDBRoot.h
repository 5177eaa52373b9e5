#pragma once

#include <QMutex>
#include <QObject>
#include <QSqlDatabase>

#include <memory>

// A database connection with an optional lock, for the tables built on it.
class CDBRoot : public QObject
{
    Q_OBJECT

public:
    explicit CDBRoot(QObject *parent = nullptr);
    ~CDBRoot() override;

    bool isOpen() const { return m_open; }

protected:
    // Both act only while the lock switch is on and the mutex exists.
    void lock() const;
    void unlock() const;
    // Creates the mutex and turns the switch on.
    void enableLock();

    bool m_lockOn = false;
    std::unique_ptr<QMutex> m_lock;
    QSqlDatabase m_db;
    bool m_open = false;
};
