/*
 * Collects the ICC profiles offered as RGB and CMYK working spaces. Construction scans a folder
 * tree, has CPnLcmsManager tell the mode and description of each readable file, and puts it in one
 * of two lists. Profiles added later pass the same duplicate check, so the description acts as the
 * key within a list. The lists hold paths rather than bytes; a caller who needs the bytes reads
 * the file again through readProfileFile.
 */
#include "CVdColorspaceManager.h"
#include "ColorspaceNames.h"

#include "CPnLcmsManager.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>

namespace {
// 16 shifted by 20 bits is 16,777,216 bytes; a file of exactly that size is still accepted.
constexpr qint64 kMaxProfileBytes = qint64(16) << 20;
using ColorspaceNames::kRgb;
using ColorspaceNames::kCmyk;
} // namespace

CVdColorspaceManager::CVdColorspaceManager(QObject *mainWindow, const QString &folder)
    : m_mainWindow(mainWindow)
    , m_folder(folder.isEmpty() ? CVDAppSetting::GetInstance()->getRootPath(false) + QStringLiteral("share/colorspace")
                                : folder)
{
    loadProfiles();
}

QString CVdColorspaceManager::srgbName() { return QStringLiteral("sRGB IEC61966-2.1"); }
QString CVdColorspaceManager::defaultCmykName() { return QStringLiteral("Japan Color 2001 Coated"); }

QString CVdColorspaceManager::listedCmykDefault() const
{
    const QString fixed = defaultCmykName();
    const bool listed = std::any_of(m_cmyk.cbegin(), m_cmyk.cend(), [&](const IccProfileEntry &e) { return e.name == fixed; });
    return listed || m_cmyk.isEmpty() ? fixed : m_cmyk.first().name;
}

QString CVdColorspaceManager::defaultRgbName()
{
    return translated(QStringLiteral("IDS_COLORSPACE_DIALOG_TIP17")) + QStringLiteral(" RGB - ") + srgbName();
}

QString CVdColorspaceManager::getSystemColorFolder()
{
    // The first candidate that exists wins. If none exists, the last one is returned anyway, so a
    // caller can't take the result for an existing folder.
    const QStringList folders = PlatformPaths::colorProfileDirs();
    for (const QString &folder : folders)
        if (QFileInfo(folder).isDir())
            return folder;
    return folders.isEmpty() ? QString() : folders.last();
}

QByteArray CVdColorspaceManager::readProfileFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxProfileBytes)
        return QByteArray();
    return file.read(kMaxProfileBytes);
}

QString CVdColorspaceManager::getProfileColorMode(const QByteArray &profile)
{
    return CPnLcmsManager::colorMode(profile);
}

QString CVdColorspaceManager::getProfileDescription(const QByteArray &profile)
{
    return CPnLcmsManager::description(profile);
}

bool CVdColorspaceManager::addProfile(const IccProfileEntry &entry)
{
    if (entry.type == kRgb)
        return appendUniqueProfile(m_rgb, entry);
    if (entry.type == kCmyk)
        return appendUniqueProfile(m_cmyk, entry);
    return false;
}

QVector<IccProfileEntry> CVdColorspaceManager::getProfileList(const QString &mode) const
{
    return mode == kRgb ? m_rgb : m_cmyk;
}

void CVdColorspaceManager::loadProfiles()
{
    QDir().mkpath(m_folder);
    m_rgb.clear();
    m_cmyk.clear();
    QStringList files;
    // QDir matches name patterns without regard to case unless told otherwise, so these two also
    // find ".icc" and ".icm".
    findProfileFiles(m_folder, {QStringLiteral("*.ICC"), QStringLiteral("*.ICM")}, files);
    for (const QString &path : qAsConst(files)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxProfileBytes) {
            qDebug() << "read failed";
            continue;
        }
        const QByteArray bytes = file.readAll();
        const QString mode = getProfileColorMode(bytes);
        // An empty mode means neither RGB nor CMYK; without this test such a file would land in
        // the CMYK list.
        if (mode.isEmpty())
            continue;
        appendUniqueProfile(mode == kRgb ? m_rgb : m_cmyk, {path, getProfileDescription(bytes), mode});
    }
}

void CVdColorspaceManager::findProfileFiles(const QString &folder, const QStringList &patterns, QStringList &out)
{
    QDir dir(folder);
    // A folder's own files come before those of its subfolders, so of two profiles with the same
    // description the one nearer the top is kept. Links are skipped, which keeps the recursion
    // from circling.
    const QFileInfoList files = dir.entryInfoList(patterns, QDir::Files | QDir::NoSymLinks,
                                                  QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files)
        out.append(file.absoluteFilePath());
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &sub : folders)
        findProfileFiles(sub.absoluteFilePath(), patterns, out);
}

bool CVdColorspaceManager::appendUniqueProfile(QVector<IccProfileEntry> &list, const IccProfileEntry &entry)
{
    const bool taken = std::any_of(list.cbegin(), list.cend(),
                                   [&entry](const IccProfileEntry &e) { return e.name == entry.name; });
    if (taken)
        return false;
    // The sRGB file gets two rows with the same path, the translated default name first and its
    // own name after it. The duplicate check above has already passed, so the pair goes in once.
    if (entry.name == srgbName())
        list.append({entry.path, defaultRgbName(), entry.type});
    list.append(entry);
    return true;
}
