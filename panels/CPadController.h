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

    // The page's default layer object and the focus page's background visibility come
    // with the editing page's pad controller; until then nothing is put back.
    void initPageDefaultObj(bool withUndo);
    bool isCurrentFocusEditingPageVisible() const;
    void setCurrentFocusEditingPageVisible(bool visible, bool withUndo);

signals:
    void notifyCommunityPhotoUploadComplete(const QString &key, const QString &remoteUrl, bool success);
};
