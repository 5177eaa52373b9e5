#pragma once

#include <QString>

// What the chunked upload reports to its listener.
struct UploadResult {
    int code = 0;
    QString codeMsg;
    QString filePath;
    qint64 size = 0;
    QString master;
    QString fileKey;
};
