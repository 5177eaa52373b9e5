#pragma once

#include "P2pMessage.h"
#include "P2pPendingMessage.h"

#include <QElapsedTimer>
#include <QHash>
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
    // Unpaired offers the person is asked about. Names cost a sender nothing: each name has a
    // share of the places, the senders that first made contact together (within one contact
    // window) share half of them, and an offer not yet on show waits a short while only. When
    // the places are full, a sender holding at least two fewer than the one that holds the most
    // takes the newest place of that one not on show: so a sender's only offer is never pushed
    // out, and only as many names as there are places, one each, can shut a newcomer out.
    static constexpr int MaxAskedUnpaired = MaxWaitingUnpaired;
    static constexpr int UnpairedPlacesPerSender = MaxWaitingUnpaired / 4;
    static constexpr int PlacesPerFirstContact = MaxWaitingUnpaired / 2;
    static constexpr int DefaultContactWindowMs = 10 * 1000;
    static constexpr int DefaultUnseenOfferLifetimeMs = 60 * 1000;
    // Senders whose first contact is remembered: the newest this many.
    static constexpr int MaxRememberedSenders = 4096;
    // Ids of received requests kept to tell a replay: the newest this many.
    static constexpr int MaxRememberedSeqids = 4096;

    enum Intake { Recorded, Replayed, RoadFull, SenderFull, FirstContactFull };
    // An unpaired offer that gave its place to a newer sender's, refused: its answer frame.
    struct PushedOut {
        QString seqid;
        QString answer;
    };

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
    // An unpaired offer waits this long until it is on show (markShown), then its lifetime.
    void setUnseenOfferLifetime(int ms) { m_unseenLifetimeMs = ms; }
    // Senders first seen within this long of the first of them made contact together.
    void setContactWindow(int ms) { m_contactWindowMs = ms; }
    // The person is shown the offer: from now it waits its whole lifetime.
    void markShown(const QString &seqid);
    // Keeps a received request for the local user's answer; refused when its seqid came
    // before (a replay), or when too many requests of its road, of its sender or of the
    // senders first seen with its own wait. An unpaired offer may take the place of another
    // sender's (see above), which is then answered as refused; pushedOut is given it.
    Intake recordIncomingSend(const P2pMessage &request, Road road, PushedOut *pushedOut = nullptr);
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
    // The unpaired offer whose place a newcomer from sender takes, among those of the senders
    // first seen in contact (any contact when negative); -1 when none gives way.
    int placeGivenUpFor(const QString &sender, int contact) const;
    // The contact the sender first made, counted from 0; a new one when it is unknown.
    int firstContactOf(const QString &sender);

    CHistoryDBData *m_history = nullptr;
    bool m_historyOn = false;
    int m_offerLifetimeMs = -1;
    int m_unseenLifetimeMs = DefaultUnseenOfferLifetimeMs;
    int m_contactWindowMs = DefaultContactWindowMs;
    int m_contact = -1;
    QElapsedTimer m_contactStarted;
    QHash<QString, int> m_firstContact;
    QList<QString> m_contactOrder;
    QList<P2pPendingMessage> m_pending;
    // Seqids of received requests, oldest first; they outlive reset, so a replay after a
    // new login is told too.
    QSet<QString> m_takenSeqids;
    QList<QString> m_takenOrder;
};
