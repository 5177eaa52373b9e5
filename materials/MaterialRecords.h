#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// One queued cache write: the key and a copy of its document at the time of the request.
struct MaterialSaveRequest {
    QString key;
    QJsonObject document;
};

// One queued like or download report.
struct MaterialReportMessage {
    QString materialType;
    QString msgType; // "like" or "download"
    QString id;
    QString extra; // carried along, never read
    int value = 0; // for "like" the reported like status
};

// Where an item sits in the list on screen: the class key, the category position (0 in
// the search result), the item position and the variant position (-1 for the item).
struct MaterialItemLocation {
    QString key;
    int catagoryPosition = 0;
    int itemPosition = 0;
    int subPosition = -1;
};

// A paging request: "materialType", "classId", "catagoryId", "index", "searchKey",
// "startSeq", "reqCount".
using MaterialRequestMessage = QVariantMap;
