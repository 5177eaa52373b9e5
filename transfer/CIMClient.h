#pragma once

#include "P2pMessage.h"
#include "P2pPendingMessage.h"

#include <QList>
#include <QObject>
#include <QString>

class CHistoryDBData;

// The message book of the phone transfer: builds every request and answer as frame text,
// keeps "send" requests until they are answered and records their outcome in the
// history table while history is on.
class CIMClient : public QObject
{
    Q_OBJECT

public:
    // Received requests waiting for the local user, counted apart for the relay and for
    // direct links; more are refused, so a peer cannot grow the book without end.
    static constexpr int MaxWaitingRequests = 1000;
    // Of those, what one sender may have waiting: one account's flood leaves room for the
    // others.
    static constexpr int MaxWaitingPerSender = 16;

    explicit CIMClient(QObject *parent = nullptr);
    ~CIMClient() override;

    // The table is the owner's; history stays off until turned on.
    void setHistoryTable(CHistoryDBData *table);
    void setHistoryEnabled(bool on);
    bool historyEnabled() const { return m_historyOn; }

    QString buildRegister(const QString &userName, bool bRegister);
    // seqid in and out: an empty one is given the message's new GUID.
    QString buildSend(const QString &userfrom, const QString &userto, const QString &file, int filesize,
                      const QString &filedesc, const QString &url, bool peerLink, QString &seqid);
    QString buildExchange(const QString &userfrom, const QString &userto, const QString &ipaddr, quint16 ipport,
                          QString &seqid);
    QString buildExchangeAnswer(P2pMessage &request, const QString &ipaddr, quint16 ipport);
    // "" when no received request has that seqid.
    QString buildSendAnswer(const QString &seqid, int status);
    bool onSendResponse(const P2pMessage &response);
    // A received request nobody answered within this time no longer waits: its room
    // is given to newer ones. Negative (as at first): they wait for ever.
    void setOfferLifetime(int ms) { m_offerLifetimeMs = ms; }
    // False when too many received requests of the same road, or of the same sender,
    // already wait.
    bool recordIncomingSend(const P2pMessage &request, bool peerLink);
    void updateResult(const QString &guid, int result);
    // Closes the history table, turns history off and forgets every entry.
    void reset();

    // The entry of seqid, or nullptr.
    const P2pPendingMessage *pendingEntry(const QString &seqid) const;
    int pendingCount() const { return m_pending.size(); }

private:
    int indexOf(const QString &seqid) const;
    void queueHistory(const P2pMessage &message, int status, bool peerLink);
    void dropExpiredOffers();

    CHistoryDBData *m_history = nullptr;
    bool m_historyOn = false;
    int m_offerLifetimeMs = -1;
    QList<P2pPendingMessage> m_pending;
};
