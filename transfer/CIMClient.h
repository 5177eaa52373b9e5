#pragma once

#include "P2pMessage.h"
#include "P2pPendingMessage.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class CHistoryDBData;

// The message book of the phone transfer: builds every request and answer as frame text,
// keeps "send" requests until they are answered and records their outcome in the
// history table while history is on.
class CIMClient : public QObject
{
    Q_OBJECT

public:
    // Where a received request came from. Requests waiting for the local user are counted
    // apart by road, so that a flood on one road leaves room on the others: the direct
    // links, the relay for phones that show a pairing key, and the relay for everyone else.
    enum Road { LinkRoad, PairedRelayRoad, UnpairedRelayRoad };
    // What a road may have waiting; more are refused, so a peer cannot grow the book
    // without end. Each offer of an unpaired sender becomes a question to the person.
    static constexpr int MaxWaitingRequests = 1000;
    static constexpr int MaxWaitingUnpaired = 32;
    // What one sender may have waiting: one account's flood leaves room for the others.
    static constexpr int MaxWaitingPerSender = 16;
    // Unpaired offers the person is asked about; one place of the road stays free, so that a
    // newcomer always reaches the question, where the oldest offer not on show makes room:
    // names are chosen freely, so a crowd of fresh ones cannot hold every place.
    static constexpr int MaxAskedUnpaired = MaxWaitingUnpaired - 1;
    // Ids of received requests kept to tell a replay: the newest this many.
    static constexpr int MaxRememberedSeqids = 4096;

    enum Intake { Recorded, Replayed, RoadFull, SenderFull };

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
    // Keeps a received request for the local user's answer; refused when its seqid came
    // before (a replay), or when too many requests of its road or of its sender wait.
    Intake recordIncomingSend(const P2pMessage &request, Road road);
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
    // Seqids of received requests, oldest first; they outlive reset, so a replay after a
    // new login is told too.
    QSet<QString> m_takenSeqids;
    QList<QString> m_takenOrder;
};
