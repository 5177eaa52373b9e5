#pragma once

#include "NetworkAccess.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// What one cloud request sends, filled before it goes out so that callers and tests
// can read the address, the headers and the time-out without waiting for the wire.
struct HttpRequestRecord {
    enum class BodyForm { None, Text, Json, Multipart };

    QByteArray method;                 // "GET" or "POST"
    QString url;
    QMap<QString, QString> rawHeaders; // sent in ascending key order
    QString contentType;               // empty: none set by the sender
    BodyForm bodyForm = BodyForm::None;
    QByteArray body;                   // text and JSON bodies
    QString multipartForm;             // the name of the multipart form, when there is one
    int timeoutSeconds = 0;            // 0: no time-out of its own
    // The kind its sender names; none: chosen by its shape (CloudRequest::kindOf).
    std::optional<NetworkAccess::Kind> kind;
    bool intoFile = false;             // the answer goes into a file as it arrives
};
