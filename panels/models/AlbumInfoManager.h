#pragma once

#include "MapRowListModel.h"

#include <QVariantMap>

// The local photo albums for QML: the rows of CObjectListModel reduced to what the album
// grid uses, and the album authorization status (3 and 4 grant access).
class AlbumInfoManager : public MapRowListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ length)

public:
    enum AlbumAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3, Limited = 4 };
    Q_ENUM(AlbumAuthorizationStatus)

    explicit AlbumInfoManager(QObject *parent = nullptr);

    Q_INVOKABLE void append(const QVariantMap &album);
    Q_INVOKABLE void clear();
    Q_INVOKABLE QVariant get(int index, const QString &key) const;
    Q_INVOKABLE QVariantMap get(int index) const;
    Q_INVOKABLE int length() const { return m_list.size(); }
    Q_INVOKABLE QVariantList &getList() { return m_list; }
    Q_INVOKABLE AlbumAuthorizationStatus getAuthorizationStatus() const { return m_status; }
    Q_INVOKABLE int getAuthorizationStatusInt() const { return m_status; }
    Q_INVOKABLE void setAuthorizationStatus(AlbumAuthorizationStatus status) { m_status = status; }
    // Values outside the enumeration store NotDetermined.
    Q_INVOKABLE void setAuthorizationStatusInt(int type);

private:
    AlbumAuthorizationStatus m_status = NotDetermined;
};
