/*
 * Runs one lookup at a time, through QHostInfo or a replaced resolver; both end in finishLookup,
 * which keeps the answer and emits the signal. An id of zero or more means pending, -1 idle.
 */
#include "PlatformNet.h"

#include <QHostInfo>
#include <QPointer>

#include <limits>

namespace {

// Lookup id of a lookup that a replaced resolver runs; QHostInfo's ids are never negative
// and never this large.
constexpr int kReplacedLookup = std::numeric_limits<int>::max();

PlatformNet::Resolver &replacedResolver()
{
    static PlatformNet::Resolver resolver;
    return resolver;
}

} // namespace

PlatformNet::PlatformNet(QObject *parent)
    : QObject(parent)
{
}

PlatformNet::~PlatformNet()
{
    if (m_lookupId >= 0 && m_lookupId != kReplacedLookup)
        QHostInfo::abortHostLookup(m_lookupId);
}

void PlatformNet::setResolver(const Resolver &resolver) { replacedResolver() = resolver; }

void PlatformNet::startLookup(const QString &host)
{
    if (m_lookupId >= 0)
        return;
    if (host.isEmpty()) {
        // An empty name fails at once and emits no lookupFinished.
        m_lastResult = false;
        return;
    }
    if (const Resolver &resolver = replacedResolver()) {
        // Set before the call: set after it, an answer given during the call would leave the
        // lookup pending for good.
        m_lookupId = kReplacedLookup;
        QPointer<PlatformNet> guard(this);
        resolver(host, [guard](bool resolved) {
            if (guard)
                guard->finishLookup(resolved);
        });
        return;
    }
    m_lookupId = QHostInfo::lookupHost(host, this, SLOT(onLookedUp(QHostInfo)));
}

void PlatformNet::onLookedUp(const QHostInfo &info)
{
    finishLookup(info.error() == QHostInfo::NoError && !info.addresses().isEmpty());
}

void PlatformNet::finishLookup(bool resolved)
{
    // Cleared before the signal, so that a slot may start the next lookup.
    m_lookupId = -1;
    m_lastResult = resolved;
    emit lookupFinished(m_lastResult);
}
