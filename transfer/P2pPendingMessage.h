#pragma once

#include "P2pMessage.h"

#include <QDeadlineTimer>
#include <QString>
#include <QtGlobal>

#include <optional>

// A "send" request the message book keeps until it is answered.
struct P2pPendingMessage {
    enum State {
        Fresh = -1,
        WaitingForUser = 0, // received, the local user has not answered yet
        WaitingForPeer = 1, // own send, the peer has not answered yet
        Answered = 3,
    };

    QString seqid;
    P2pMessage message;
    qint64 created = 0; // seconds since the epoch
    QDeadlineTimer expiry; // received requests: when they stop waiting for the user
    std::optional<P2pMessage> answer;
    qint64 answered = 0;
    int state = Fresh;
    bool peerLink = false; // a direct link rather than the relay
    int road = 0;          // received requests: the message book's road they came by
    int firstContact = -1; // unpaired offers: the contact their sender first made
    bool shown = false;    // unpaired offers: the person was asked about it
};
