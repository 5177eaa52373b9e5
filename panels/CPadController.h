#pragma once

#include <QObject>
#include <QString>

// The editing page's controller, as far as it is built: the outcome of a published
// picture's upload, which the community pages wait for.
class CPadController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void notifyCommunityPhotoUploadComplete(const QString &key, const QString &remoteUrl, bool success);
};
