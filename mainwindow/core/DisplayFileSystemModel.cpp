/*
 * Extends Qt's file system model with ready-made texts for a folder list. data() answers the added
 * roles from the file's QFileInfo and leaves the rest to the base class, while roleNames() adds
 * names that QML can bind to.
 */
#include "DisplayFileSystemModel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace {

constexpr qint64 BytesLimit = 10 * 1024;
constexpr qint64 KiloLimit = 10 * 1024 * 1024;

// Builds the ten characters of a Unix long listing, such as drwxr-xr-x for a folder with mode 755.
QString permissionsText(const QFileInfo &info)
{
    QString text(10, QLatin1Char('-'));
    // The link test comes first because isDir() follows links and is also true for a link to a
    // folder.
    if (info.isSymLink())
        text[0] = QLatin1Char('l');
    else if (info.isDir())
        text[0] = QLatin1Char('d');
    const QFile::Permissions p = info.permissions();
    const QFile::Permission bits[9] = {QFile::ReadUser,  QFile::WriteUser,  QFile::ExeUser,
                                       QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup,
                                       QFile::ReadOther, QFile::WriteOther, QFile::ExeOther};
    const char letters[3] = {'r', 'w', 'x'};
    // Bit i lands at position i + 1, behind the type letter: i = 4 is the group's write bit, 4 % 3
    // picks w, and it goes to text[5].
    for (int i = 0; i < 9; ++i) {
        if (p & bits[i])
            text[i + 1] = QLatin1Char(letters[i % 3]);
    }
    return text;
}

} // namespace

DisplayFileSystemModel::DisplayFileSystemModel(QObject *parent)
    : QFileSystemModel(parent)
{
}

// Division rounds down and each limit still belongs to the smaller unit: 10240 stays 10240, 10241
// gives 10K, 10485760 gives 10240K and one byte more gives 10M.
QString DisplayFileSystemModel::sizeText(qint64 bytes)
{
    if (bytes <= BytesLimit)
        return QString::number(bytes);
    if (bytes <= KiloLimit)
        return QString::number(bytes / 1024) + QLatin1Char('K');
    return QString::number(bytes / (1024 * 1024)) + QLatin1Char('M');
}

QVariant DisplayFileSystemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role < SizeRole)
        return QFileSystemModel::data(index, role);
    const QFileInfo info = fileInfo(index);
    switch (role) {
    case SizeRole:
        return info.isDir() ? QString() : sizeText(info.size());
    case DisplayableFilePermissionsRole:
        return permissionsText(info);
    case LastModifiedRole:
        return QLocale::system().toString(info.lastModified(), QLocale::ShortFormat);
    case UrlStringRole:
        return QUrl::fromLocalFile(filePath(index)).toString();
    default:
        return QFileSystemModel::data(index, role);
    }
}

QHash<int, QByteArray> DisplayFileSystemModel::roleNames() const
{
    QHash<int, QByteArray> names = QFileSystemModel::roleNames();
    names.insert(SizeRole, QByteArrayLiteral("size"));
    names.insert(DisplayableFilePermissionsRole, QByteArrayLiteral("displayableFilePermissions"));
    names.insert(LastModifiedRole, QByteArrayLiteral("lastModified"));
    return names;
}
