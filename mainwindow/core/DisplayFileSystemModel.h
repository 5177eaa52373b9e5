#pragma once

#include <QFileSystemModel>

// The folder tree of the folder browser page, with size, permission, date and URL roles.
class DisplayFileSystemModel : public QFileSystemModel
{
    Q_OBJECT
public:
    enum Roles {
        SizeRole = Qt::UserRole + 4,
        DisplayableFilePermissionsRole,
        LastModifiedRole,
        UrlStringRole,
    };
    Q_ENUM(Roles)

    explicit DisplayFileSystemModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "1234", "12K" or "3M" as the folder page shows sizes.
    static QString sizeText(qint64 bytes);
};
