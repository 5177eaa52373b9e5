#include "CUserRecordManage.h"

#include "BoundedInflate.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDMainWindow.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// A user record is a few kilobytes; anything far larger is not ours.
constexpr qint64 MaxRecordBytes = 64 * 1024 * 1024;

CVDMainWindow *mainWindow()
{
    return qobject_cast<CVDMainWindow *>(CVDAppInstance::GetInstance()->getMainWindow());
}

} // namespace

CUserRecordManage::~CUserRecordManage()
{
    qDebug() << "CUserRecordManage:~CUserRecordManage()";
}

QString CUserRecordManage::userRecordFilePath(const QString &appDataPath)
{
    const QString folder = appDataPath + QStringLiteral("user_record");
    if (!QDir(folder).exists())
        QDir().mkdir(folder);
    const QByteArray digest = QCryptographicHash::hash(folder.toLatin1(), QCryptographicHash::Md5).toHex();
    return folder + QLatin1Char('/') + QString::fromLatin1(digest) + QStringLiteral(".ur");
}

QString CUserRecordManage::userRecordFilePath() const
{
    return userRecordFilePath(CVDAppSetting::GetInstance()->getAppDataPath(false));
}

QVariantMap CUserRecordManage::readRecordFile(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > MaxRecordBytes)
        return {};
    const QByteArray packed = file.readAll();
    file.close();
    QByteArray text;
    if (!uncompressBounded(packed, int(MaxRecordBytes), text))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object().toVariantMap();
}

bool CUserRecordManage::writeRecordFile(const QString &path, const QVariantMap &record)
{
    const QJsonObject object = QJsonObject::fromVariantMap(record);
    if (object.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray packed = qCompress(QJsonDocument(object).toJson(QJsonDocument::Indented), -1);
    if (file.write(packed) != packed.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void CUserRecordManage::loadUserRecord()
{
    const QVariantMap record = readRecordFile(userRecordFilePath());
    if (CVDMainWindow *window = mainWindow())
        window->setUserOperRecord(record);
}

bool CUserRecordManage::saveUserRecord()
{
    const QString path = userRecordFilePath();
    CVDMainWindow *window = mainWindow();
    if (!window)
        return false;
    int dirty = 0;
    const QVariantMap record = window->userRecordForSave(&dirty);
    if (dirty <= 0)
        return true;
    if (QJsonObject::fromVariantMap(record).isEmpty()) {
        window->commitUserRecordSaved(dirty);
        return true;
    }
    // The count is cleared only once the bytes are on disk, so a failed write is retried.
    if (!writeRecordFile(path, record))
        return false;
    window->commitUserRecordSaved(dirty);
    return true;
}
