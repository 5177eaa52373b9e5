/*
 * Lists image paths as file URLs for a view. Paths arrive through the slot or directly, and both
 * ways end in addImage, which converts the path, compares URLs for duplicates and announces the
 * single new row.
 */
#include "CImageModel.h"

#include "PlatformPaths.h"

CImageModel::CImageModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void CImageModel::onImageFound(const QString &strFilePath)
{
    addImage(strFilePath, true);
}

void CImageModel::addImage(const QString &path, bool atEnd)
{
    const QString url = PlatformPaths::toFileUrl(path);
    if (m_urls.contains(url))
        return;
    // With three URLs listed, atEnd true gives row 3, one behind the last, and false gives row 0.
    const int row = atEnd ? m_urls.size() : 0;
    beginInsertRows(QModelIndex(), row, row);
    m_urls.insert(row, url);
    endInsertRows();
}

int CImageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_urls.size();
}

QVariant CImageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_urls.size() || role != UrlRole)
        return QVariant();
    return m_urls.at(index.row());
}

QHash<int, QByteArray> CImageModel::roleNames() const
{
    return {{UrlRole, "url"}};
}
