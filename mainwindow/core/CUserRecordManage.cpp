/*
 * Moves the user record between the main window and a compressed JSON file. Loading works out the
 * path, unpacks and parses the file and hands the map to the window; a failure ends in an empty
 * map plus a message. Saving asks the window for the record and its count of unsaved changes,
 * writes the file, and gives the count back once the write has succeeded. The static functions
 * touch no window, so path, read and write can be used on their own.
 */
#include "CUserRecordManage.h"

#include "BoundedInflate.h"
#include "CVDAppSetting.h"
#include "CVDMainWindow.h"
#include "WriteFailure.h"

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

} // namespace

CUserRecordManage::~CUserRecordManage()
{
    qDebug() << "CUserRecordManage:~CUserRecordManage()";
}

QString CUserRecordManage::userRecordFilePath(const QString &appDataPath)
{
    // The parts are joined without a separator, so the path must end in one: "C:/data/" gives
    // "C:/data/user_record".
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

QVariantMap CUserRecordManage::readRecordFile(const QString &path, QString *errorString)
{
    QString ignored;
    QString &error = errorString ? *errorString : ignored;
    error.clear();
    const auto fail = [&](const QString &message) {
        error = QStringLiteral("%1 %2").arg(QDir::toNativeSeparators(path), message);
        return QVariantMap();
    };
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be opened: ") + file.errorString());
    if (file.size() > MaxRecordBytes)
        return fail(QStringLiteral("is too large to be a user record."));
    const QByteArray packed = file.readAll();
    file.close();
    // The length prefix is checked before anything is allocated for it.
    QByteArray text;
    // The limit, 67108864 bytes, fits an int, so the cast loses nothing. It bounds the unpacked
    // text as well as the packed file.
    if (!uncompressBounded(packed, int(MaxRecordBytes), text))
        return fail(QStringLiteral("is damaged: its length prefix is missing, too large or wrong."));
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError)
        return fail(QStringLiteral("is damaged: its content is not readable JSON (%1).").arg(parse.errorString()));
    if (!document.isObject())
        return fail(QStringLiteral("is damaged: its content is not a JSON object."));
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
    // qCompress puts the unpacked length in front of the data as four bytes; readRecordFile relies
    // on that prefix.
    const QByteArray packed = qCompress(QJsonDocument(object).toJson(QJsonDocument::Indented), -1);
    if (file.write(packed) != packed.size()) {
        file.cancelWriting();
        return false;
    }
    return WriteFailure::commit(file);
}

void CUserRecordManage::loadUserRecord()
{
    const QVariantMap record = readRecordFile(userRecordFilePath(), &m_errorString);
    // After a failed read the map is empty, and the window is given that empty map as its record.
    if (CVDMainWindow *window = m_window)
        window->setUserOperRecord(record);
}

bool CUserRecordManage::saveUserRecord()
{
    const QString path = userRecordFilePath();
    CVDMainWindow *window = m_window;
    if (!window)
        return false;
    int dirty = 0;
    const QVariantMap record = window->userRecordForSave(&dirty);
    if (dirty <= 0)
        return true;
    // writeRecordFile refuses an empty object, which would look like a failed write here. An empty
    // record therefore counts as saved, and the file on disk stays as it was.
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
