#pragma once

#include <QString>
#include <QtGlobal>

// One row of the transfer history table "histories"; id is never written.
struct HistoryRow {
    qint64 id = 0;
    QString guid; // the key of every update
    QString userfrom;
    qint32 fromplatform = 0;
    QString userto;
    qint32 toplatform = 0;
    QString file;
    qint32 filesize = 0;
    QString filedesc;
    QString url;
    qint32 result = 0;
    qint32 status = 0;
    qint32 sendtype = 0;
    qint64 createdate = 0; // seconds since the epoch
    qint64 modifieddate = 0;
};
