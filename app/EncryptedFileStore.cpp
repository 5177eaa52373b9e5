/*
 * Turns text into enciphered files and back, with one key for data files and another for the login
 * record. Keys are looked up in the settings on each use, and all writes go through writeWhole.
 * The login is split in two: the record file keeps user and date, PlatformSecretStore keeps the
 * password, and getUserNameAndPwd joins them again into one three-part text.
 */
#include "EncryptedFileStore.h"

#include "CFileCipher.h"
#include "DataFileKey.h"
#include "PlatformPaths.h"
#include "PlatformSecretStore.h"
#include "WriteFailure.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <QSettings>

namespace {
constexpr quint64 DefaultAccountFileKey = Q_UINT64_C(0x2F81C7A46D3E95B0);
constexpr qint64 MaxRecordSize = 64 * 1024;
const QChar Separator(0x16);

quint64 keyFromSettings(const char *name, quint64 fallback)
{
    const QString path = PlatformPaths::applicationDir() + QStringLiteral("/setting/setting.ini");
    QSettings ini(path, QSettings::IniFormat);
    const QString text = ini.value(QStringLiteral("Cipher/") + QLatin1String(name)).toString().trimmed();
    bool ok = false;
    // Base 0 lets the prefix choose: 0x10 is 16, 010 is octal 8, 10 is ten. A missing, malformed,
    // overflowing or zero value falls back to the built-in key.
    const quint64 key = text.toULongLong(&ok, 0);
    return ok && key != 0 ? key : fallback;
}

bool writeWhole(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    // QSaveFile collects the bytes in a temporary file, so a return before the commit leaves the
    // old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before the first byte is written, so the content is never in a file with wider
    // permissions.
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    return file.write(bytes) == bytes.size() && WriteFailure::commit(file, path);
}

QString secretKeyOf(const QString &userName)
{
    return QStringLiteral("remembered-login/") + userName;
}
} // namespace

quint64 EncryptedFileStore::dataFileKey()
{
    return keyFromSettings("DataFileKey", DefaultDataFileKey);
}

quint64 EncryptedFileStore::accountFileKey()
{
    return keyFromSettings("AccountFileKey", DefaultAccountFileKey);
}

QString EncryptedFileStore::decryptFileData(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    CFileCipher cipher(dataFileKey());
    return QString::fromUtf8(cipher.decrypt(file.readAll()));
}

void EncryptedFileStore::saveEncryptedData(const QString &path, const QString &text) const
{
    CFileCipher cipher(dataFileKey());
    writeWhole(path, cipher.encrypt(text.toUtf8()), false);
}

QString EncryptedFileStore::getUserNameAndPwd(const QString &folder) const
{
    QFile file(folder + QLatin1String(recordFileName()));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    CFileCipher cipher(accountFileKey());
    const QString record = QString::fromUtf8(cipher.decrypt(file.read(MaxRecordSize)));
    file.close();
    const int first = record.indexOf(Separator);
    const int last = record.lastIndexOf(Separator);
    // Fewer than two separators: there is no password slot to fill, so the text goes back as read.
    if (first < 0 || last <= first)
        return record;
    const QString userName = record.left(first);
    // Separators side by side mean an empty slot. With | for the separator, ann|pw|D has first 3
    // and last 6, so the password is the 2 characters from position 4.
    if (last != first + 1) {
        // An older record holds the password itself: it moves to the secret store when
        // one answers, and leaves the file either way.
        if (!userName.isEmpty())
            PlatformSecretStore::writeSecret(secretKeyOf(userName), record.mid(first + 1, last - first - 1));
        writeRecord(folder, userName + Separator + Separator + record.mid(last + 1));
        return record;
    }
    QString password;
    if (userName.isEmpty() || !PlatformSecretStore::readSecret(secretKeyOf(userName), &password))
        return record;
    // mid(last) starts with the second separator, so none is added: ann||D has last 4 and becomes
    // ann|pw|D.
    return userName + Separator + password + record.mid(last);
}

int EncryptedFileStore::setAccountAndPwd(const QString &folder, const QString &userName,
                                         const QString &password) const
{
    // The file never holds the password: without a secret store only the account is kept.
    if (!userName.isEmpty()) {
        // An empty password also deletes the stored one; otherwise getUserNameAndPwd would keep
        // returning it.
        if (password.isEmpty())
            PlatformSecretStore::removeSecret(secretKeyOf(userName));
        else
            PlatformSecretStore::writeSecret(secretKeyOf(userName), password);
    }
    // The result speaks for the file only, not for the secret store.
    return writeRecord(folder, userName + Separator + Separator
                                   + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
        ? 0
        : 1;
}

bool EncryptedFileStore::canKeepPasswords()
{
    return PlatformSecretStore::available();
}

bool EncryptedFileStore::writeRecord(const QString &folder, const QString &record)
{
    CFileCipher cipher(accountFileKey());
    return writeWhole(folder + QLatin1String(recordFileName()), cipher.encrypt(record.toUtf8()), true);
}
