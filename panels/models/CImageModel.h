#pragma once

#include <QAbstractListModel>
#include <QStringList>

// A list of image file URLs; the one role "url" delivers them.
class CImageModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { UrlRole = Qt::UserRole + 1 };

    explicit CImageModel(QObject *parent = nullptr);

    // A path already listed adds nothing; atEnd false puts the new URL first.
    void addImage(const QString &path, bool atEnd);
    QStringList urls() const { return m_urls; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private slots:
    void onImageFound(const QString &strFilePath);

private:
    QStringList m_urls;
};
