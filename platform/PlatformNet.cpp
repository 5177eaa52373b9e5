#include "PlatformNet.h"

#include <QHostInfo>

PlatformNet::PlatformNet(QObject *parent)
    : QObject(parent)
{
}

PlatformNet::~PlatformNet()
{
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
}

void PlatformNet::startLookup(const QString &host)
{
    if (m_lookupId >= 0)
        return;
    if (host.isEmpty()) {
        m_lastResult = false;
        return;
    }
    m_lookupId = QHostInfo::lookupHost(host, this, SLOT(onLookedUp(QHostInfo)));
}

void PlatformNet::onLookedUp(const QHostInfo &info)
{
    m_lookupId = -1;
    m_lastResult = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
    emit lookupFinished(m_lastResult);
}
