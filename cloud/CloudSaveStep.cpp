/*
 * Stores downloaded bodies and derives a file suffix from an address. The two save functions
 * differ in how they treat an existing file: one keeps it, the other replaces it.
 */
#include "CloudSaveStep.h"
#include "WriteFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

namespace CloudSaveStep {

bool saveContentNamed(const QString &path, const QByteArray &body)
{
    const QString temporary = path + QStringLiteral(".tmp");
    if (QFileInfo::exists(path)) {
        QFile::remove(temporary);
        return true;
    }
    QFile file(temporary);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(body) == body.size()
                   && file.flush();
    file.close();
    // The error is read after close(), which may still report a failed write. QFile::rename() does
    // not overwrite, so losing to another request shows up as a failure here and is settled by the
    // check below.
    written = written && file.error() == QFileDevice::NoError && QFile::rename(temporary, path);
    if (!written) {
        QFile::remove(temporary);
        // Another request for the same content may have won the race.
        return QFileInfo::exists(path);
    }
    return true;
}

bool saveReplacing(const QString &path, const QByteArray &body)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(body) != body.size()) {
        file.cancelWriting();
        return false;
    }
    return WriteFailure::commit(file);
}

QString suffixOfUrl(const QString &url)
{
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    const QString name = QFileInfo(QUrl(url).path()).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot >= 0 ? name.mid(dot + 1) : QString();
    // "a.tar.gz" gives ".gz"; "a.backup" gives ".bin", its suffix being six characters long.
    return QLatin1Char('.') + (plainSuffix.match(suffix).hasMatch() ? suffix : QStringLiteral("bin"));
}

} // namespace CloudSaveStep
