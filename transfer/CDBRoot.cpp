/*
 * Guards the tables built on it with a mutex that is not recursive, so a holder must not lock
 * again.
 */
#include "CDBRoot.h"

CDBRoot::CDBRoot(QObject *parent)
    : QObject(parent)
{
}

CDBRoot::~CDBRoot() = default;

void CDBRoot::lock() const
{
    if (m_lockOn && m_lock)
        m_lock->lock();
}

void CDBRoot::unlock() const
{
    if (m_lockOn && m_lock)
        m_lock->unlock();
}

void CDBRoot::enableLock()
{
    if (!m_lock)
        m_lock = std::make_unique<QMutex>();
    m_lockOn = true;
}
