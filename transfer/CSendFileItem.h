#pragma once

#include <QString>
#include <QtGlobal>

// One phone transfer as the transfer list shows it: a plain, copyable record.
class CSendFileItem
{
public:
    QString guid; // the list's key
    QString peername;
    bool asreceiver = false;
    QString filename;
    QString filedesc;
    qint32 filesize = 0; // as announced on the wire
    QString fileurl;
    QString path; // local file; kept for the transfer, never shown
    qint32 status = -1;
    qint32 result = 0;
    qint32 sendtype = 1; // 0 relay and cloud, 1 direct link
    qint64 createdate = 0; // seconds since the epoch
    qint64 modifieddate = 0;
    bool transfering = false;
    // Progress counts are 64-bit: the announced 32-bit size cannot hold every file.
    quint64 bytesDone = 0;
    quint64 bytesTotal = 0;

    // The whole percentage of bytesDone in bytesTotal as "n%", 0 to 100.
    QString percentText() const;
};
