#pragma once

#include <QString>
#include <QVariantMap>

#include <map>

// What the callers of the download service may ask of it.
class FileDownloadControllerInterface
{
public:
    virtual ~FileDownloadControllerInterface() = default;

    virtual void addTask(const QString &filePath, const QString &url, const QVariantMap &params) = 0;
    virtual void stopTask(const QString &filePath) = 0;
    virtual void setRequestHeaders(const std::map<QString, QString> &headers) = 0;
    virtual bool hasTask(const QString &filePath) = 0;
};
