#include "ZipUtil.h"

#include <QtDebug>

bool zipGetFileList(const QString &archive, QStringList &out)
{
    Q_UNUSED(archive)
    out.clear();
    qWarning() << "zipGetFileList: not available yet";
    return false;
}

bool zipExtractFile(const QString &destFolder, const QString &archive, QStringList &files)
{
    Q_UNUSED(destFolder)
    Q_UNUSED(archive)
    Q_UNUSED(files)
    qWarning() << "zipExtractFile: not available yet";
    return false;
}

bool zipCreate(const QString &archive, const QMap<QString, QByteArray> &entries)
{
    Q_UNUSED(archive)
    Q_UNUSED(entries)
    qWarning() << "zipCreate: not available yet";
    return false;
}
