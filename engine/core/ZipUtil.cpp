#include "ZipUtil.h"

bool zipGetFileList(const QString &, QStringList &out)
{
    out.clear();
    return false;
}

bool zipExtractFile(const QString &, const QString &, QStringList &)
{
    return false;
}

bool zipCreate(const QString &, const QMap<QString, QByteArray> &)
{
    return false;
}
