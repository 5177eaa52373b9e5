#pragma once

#include <QString>

// The update check's reply as the service sends it; numbers the reply lacks keep these.
struct FileUpdateRequestRsp_S {
    int code = -1;
    QString result;
    int httpStatus = 0;
    QString time;
    QString versionNum;
    QString versionMsg;
    QString EReadme;
    int update = 0;
    QString url;
};

// Sends the update check; the reply goes to the controller's callback.
class FileUpdateRequestControllerInterface
{
public:
    virtual ~FileUpdateRequestControllerInterface() = default;
    virtual void requestUpgradeInfo(const QString &baseUrl, const QString &version, const QString &mode,
                                    const QString &osType, const QString &source) = 0;
};
