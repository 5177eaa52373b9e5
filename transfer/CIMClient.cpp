/*
 * Keeps one list of unanswered "send" messages for both directions and turns calls into frame
 * text. buildSend lists an outgoing message and onSendResponse removes it; recordIncomingSend
 * lists a received one after its replay and room checks, and it leaves through buildSendAnswer or
 * when its time runs out. The seqid ties together an entry, its answer and its history row.
 * Indexes, references and pointers into the list go stale when an entry is removed, so what is
 * needed later is copied out first.
 */
#include "CIMClient.h"

#include "CHistoryDBData.h"
#include "HistoryRow.h"

#include <QDateTime>

#include <algorithm>

namespace {

// History row states beside the entry states.
constexpr int RowSent = 1;
constexpr int RowReceived = 0;
constexpr int RowAnswered = 2;
constexpr int RowAnsweredLocally = 3;

} // namespace

CIMClient::CIMClient(QObject *parent)
    : QObject(parent)
{
}

CIMClient::~CIMClient() = default;

void CIMClient::setHistoryTable(CHistoryDBData *table)
{
    m_history = table;
}

void CIMClient::setHistoryEnabled(bool on)
{
    m_historyOn = on;
}

QString CIMClient::buildRegister(const QString &userName, bool bRegister)
{
    P2pMessage message;
    message.method = bRegister ? P2pMessage::MethodRegister : P2pMessage::MethodUnregister;
    message.userfrom = userName;
    message.userto = userName;
    return message.toFrame();
}

QString CIMClient::buildSend(const QString &userfrom, const QString &userto, const QString &file, int filesize,
                             const QString &filedesc, const QString &url, bool peerLink, QString &seqid)
{
    P2pPendingMessage entry;
    P2pMessage &message = entry.message;
    message.method = P2pMessage::MethodSend;
    message.userfrom = userfrom;
    message.userto = userto;
    message.file = file;
    message.filesize = filesize;
    message.filedesc = filedesc;
    message.url = url;
    // Either way the caller, the message and the entry end up with the same seqid, which is how
    // the response finds the entry.
    if (seqid.isEmpty())
        seqid = message.seqid;
    else
        message.seqid = seqid;
    entry.seqid = seqid;
    entry.created = QDateTime::currentSecsSinceEpoch();
    // Entries in this state are not counted against the limits for received requests and do not
    // expire.
    entry.state = P2pPendingMessage::WaitingForPeer;
    entry.peerLink = peerLink;
    const QString frame = message.toFrame();
    queueHistory(message, RowSent, peerLink);
    m_pending.append(entry);
    return frame;
}

QString CIMClient::buildExchange(const QString &userfrom, const QString &userto, const QString &ipaddr,
                                 quint16 ipport, QString &seqid)
{
    P2pMessage message;
    message.method = P2pMessage::MethodExchange;
    message.userfrom = userfrom;
    message.userto = userto;
    message.ipaddr = ipaddr;
    message.ipport = ipport;
    if (seqid.isEmpty())
        seqid = message.seqid;
    else
        message.seqid = seqid;
    return message.toFrame();
}

QString CIMClient::buildExchangeAnswer(P2pMessage &request, const QString &ipaddr, quint16 ipport)
{
    P2pMessage answer = request.makeAnswer(P2pMessage::StatusOk, true);
    answer.ipaddr = ipaddr;
    answer.ipport = ipport;
    return answer.toFrame();
}

QString CIMClient::buildSendAnswer(const QString &seqid, int status)
{
    const int at = indexOf(seqid);
    if (at < 0)
        return QString();
    P2pPendingMessage &entry = m_pending[at];
    entry.state = P2pPendingMessage::Answered;
    entry.answer = entry.message.makeAnswer(status, true);
    entry.message.platformto = entry.answer->platformto;
    entry.answered = QDateTime::currentSecsSinceEpoch();
    // The frame is taken before removeAt, which destroys the entry that the reference points to.
    const QString frame = entry.answer->toFrame();
    // The row's status becomes RowAnsweredLocally, while the answer's own status goes into the
    // result column.
    if (m_historyOn && m_history)
        m_history->updateRowState(seqid, RowAnsweredLocally, status, entry.answer->platformto);
    m_pending.removeAt(at);
    return frame;
}

bool CIMClient::onSendResponse(const P2pMessage &response)
{
    const int at = indexOf(response.seqid);
    if (at >= 0)
        m_pending.removeAt(at);
    // The history row is updated even when no entry was waiting for this response.
    if (m_historyOn && m_history)
        m_history->updateRowState(response.seqid, RowAnswered, response.status, response.platformto);
    return true;
}

CIMClient::Intake CIMClient::recordIncomingSend(const P2pMessage &request, Road road, PushedOut *pushedOut)
{
    // Tested before anything else, so a replay neither uses up a place nor pushes out another
    // offer.
    if (m_takenSeqids.contains(request.seqid))
        return Replayed;
    // Expired offers must go before the counting, or they would still take up room.
    dropExpiredOffers();
    const bool unpaired = road == UnpairedRelayRoad;
    const int contact = unpaired ? firstContactOf(request.userfrom) : -1;
    int waiting = 0;
    int fromSender = 0;
    int fromContact = 0;
    for (const P2pPendingMessage &entry : qAsConst(m_pending)) {
        if (entry.state != P2pPendingMessage::WaitingForUser)
            continue;
        waiting += entry.road == road ? 1 : 0;
        // The sender's offers count on all roads, while the other two counts cover the request's
        // own road.
        fromSender += entry.message.userfrom == request.userfrom ? 1 : 0;
        fromContact += unpaired && entry.road == road && entry.firstContact == contact ? 1 : 0;
    }
    const bool contactFull = unpaired && fromContact >= PlacesPerFirstContact;
    // A sender already holding its 8 places skips this step, so nobody is pushed out for an offer
    // that would be refused anyway. When the 16 places of the contact are full, the place must
    // come from that same contact, as one freed elsewhere would not help.
    if (unpaired && fromSender < UnpairedPlacesPerSender && (waiting >= MaxWaitingUnpaired || contactFull)) {
        const int at = placeGivenUpFor(request.userfrom, contactFull ? contact : -1);
        if (at >= 0) {
            const P2pPendingMessage &given = m_pending.at(at);
            // Copied because buildSendAnswer removes the entry, and the id is still needed for
            // pushedOut.
            const QString seqid = given.seqid;
            // The counts were taken before the removal and are corrected by hand: 32 waiting
            // become 31, and the newcomer fits. fromSender stays, since the place given up is
            // another sender's.
            fromContact -= given.firstContact == contact ? 1 : 0;
            --waiting;
            const QString answer = buildSendAnswer(seqid, P2pMessage::StatusRefused);
            if (pushedOut)
                *pushedOut = PushedOut{seqid, answer};
        }
    }
    if (waiting >= (unpaired ? MaxWaitingUnpaired : MaxWaitingRequests))
        return RoadFull;
    if (fromSender >= (unpaired ? UnpairedPlacesPerSender : MaxWaitingPerSender))
        return SenderFull;
    // fromContact stays 0 on the other roads, so this limit concerns unpaired offers alone.
    if (fromContact >= PlacesPerFirstContact)
        return FirstContactFull;
    // Only an accepted request is remembered, so one refused for lack of room may come again with
    // the same seqid.
    m_takenSeqids.insert(request.seqid);
    m_takenOrder.append(request.seqid);
    if (m_takenOrder.size() > MaxRememberedSeqids)
        m_takenSeqids.remove(m_takenOrder.takeFirst());
    P2pPendingMessage entry;
    entry.seqid = request.seqid;
    entry.message = request;
    entry.created = entry.answered = QDateTime::currentSecsSinceEpoch();
    entry.state = P2pPendingMessage::WaitingForUser;
    // Not on show yet, an unpaired offer waits a short while only.
    const bool unseenSooner = m_unseenLifetimeMs >= 0 && (m_offerLifetimeMs < 0 || m_unseenLifetimeMs < m_offerLifetimeMs);
    // With an offer lifetime of -1 and the default 60 seconds unseen, an unpaired offer gets 60
    // seconds and others wait for ever. With a lifetime of 30 seconds both get 30, as the shorter
    // one wins.
    entry.expiry = QDeadlineTimer(unpaired && unseenSooner ? m_unseenLifetimeMs : m_offerLifetimeMs);
    entry.firstContact = contact;
    entry.peerLink = road == LinkRoad;
    entry.road = road;
    queueHistory(request, RowReceived, entry.peerLink);
    m_pending.append(entry);
    return Recorded;
}

void CIMClient::updateResult(const QString &guid, int result)
{
    if (m_historyOn && m_history)
        m_history->updateRowResult(guid, result);
}

void CIMClient::reset()
{
    // Closing also writes the queued rows, and it happens even when history is switched off. The
    // remembered first contacts are kept, like the seqids.
    if (m_history)
        m_history->close();
    m_historyOn = false;
    m_pending.clear();
}

void CIMClient::markShown(const QString &seqid)
{
    const int at = indexOf(seqid);
    if (at < 0)
        return;
    P2pPendingMessage &entry = m_pending[at];
    // The lifetime restarts once only: a second call changes nothing, and an expired offer is not
    // revived.
    if (entry.state == P2pPendingMessage::WaitingForUser && entry.road == UnpairedRelayRoad && !entry.shown
        && !entry.expiry.hasExpired()) {
        entry.shown = true;
        entry.expiry = QDeadlineTimer(m_offerLifetimeMs);
    }
}

int CIMClient::placeGivenUpFor(const QString &sender, int contact) const
{
    const auto counted = [contact](const P2pPendingMessage &entry) {
        return entry.state == P2pPendingMessage::WaitingForUser && entry.road == UnpairedRelayRoad
            && (contact < 0 || entry.firstContact == contact);
    };
    QHash<QString, int> held;
    // Offers on show count towards what a sender holds, although they cannot be given up
    // themselves.
    for (const P2pPendingMessage &entry : qAsConst(m_pending))
        if (counted(entry))
            ++held[entry.message.userfrom];
    // At least two more than the newcomer, or the two would only trade the place back and forth.
    int most = held.value(sender) + 1;
    int at = -1;
    // Newest first: the holder's newest offer goes, its first question keeps its turn.
    for (int i = m_pending.size() - 1; i >= 0; --i) {
        const P2pPendingMessage &entry = m_pending.at(i);
        if (!counted(entry) || entry.shown)
            continue;
        const int holds = held.value(entry.message.userfrom);
        // For a newcomer holding none, most starts at 1, so a holder needs 2 offers to give way.
        // The strict comparison keeps the first hit, which is the newest offer of the largest
        // holder.
        if (holds > most) {
            most = holds;
            at = i;
        }
    }
    return at;
}

int CIMClient::firstContactOf(const QString &sender)
{
    const auto known = m_firstContact.constFind(sender);
    if (known != m_firstContact.constEnd())
        return known.value();
    // The window runs from its first sender and is not extended by later ones: with 10 seconds,
    // new senders at 0 and 4 seconds share a contact and one at 11 seconds starts the next.
    if (m_contact < 0 || !m_contactStarted.isValid() || m_contactStarted.elapsed() >= m_contactWindowMs) {
        ++m_contact;
        m_contactStarted.start();
    }
    m_firstContact.insert(sender, m_contact);
    m_contactOrder.append(sender);
    // The sender known longest is forgotten first, and counts as new if it comes back.
    if (m_contactOrder.size() > MaxRememberedSenders)
        m_firstContact.remove(m_contactOrder.takeFirst());
    return m_contact;
}

void CIMClient::dropExpiredOffers()
{
    // Outgoing messages are left alone. This runs when a new request arrives, so until then an
    // expired offer stays in the list and can still be answered.
    const auto expired = [](const P2pPendingMessage &entry) {
        return entry.state == P2pPendingMessage::WaitingForUser && entry.expiry.hasExpired();
    };
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), expired), m_pending.end());
}

const P2pPendingMessage *CIMClient::pendingEntry(const QString &seqid) const
{
    const int at = indexOf(seqid);
    // The pointer leads into the list and holds only until the list next changes.
    return at < 0 ? nullptr : &m_pending.at(at);
}

int CIMClient::indexOf(const QString &seqid) const
{
    for (int i = 0; i < m_pending.size(); ++i)
        if (m_pending.at(i).seqid == seqid)
            return i;
    return -1;
}

void CIMClient::queueHistory(const P2pMessage &message, int status, bool peerLink)
{
    if (!m_historyOn || !m_history)
        return;
    HistoryRow row;
    // The seqid serves as the row's guid, by which later answers and results find it.
    row.guid = message.seqid;
    row.userfrom = message.userfrom;
    row.fromplatform = message.platformfrom;
    row.userto = message.userto;
    row.toplatform = message.platformto;
    row.file = message.file;
    row.filesize = message.filesize;
    row.filedesc = message.filedesc;
    row.url = message.url;
    row.status = status;
    row.sendtype = peerLink ? 1 : 0;
    row.createdate = row.modifieddate = QDateTime::currentSecsSinceEpoch();
    m_history->addRow(row);
}
