// The editing page controller's view of the recent projects for the scratch-file page: the
// same records file as the home page, edited in place of the documents' own folders.
#include "CPadController.h"

#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "IPanelHost.h"
#include "PickedFileDispatch.h"
#include "RawDecoder.h"
#include "RecentRecords.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QtDebug>

#include <mutex>

namespace {

// Files whose tile shows a rendered thumbnail rather than the file itself.
const QStringList RenderedSuffixes{QStringLiteral("pvd"), QStringLiteral("pvt"), QStringLiteral("psd"),
                                   QStringLiteral("pdf"), QStringLiteral("ai"),  QStringLiteral("eps")};

const QString FileKey = QStringLiteral("file");
const QString SizeKey = QStringLiteral("size");
// Used both to look up a row's selection in the model and as a key in the records written below.
const QString SelectedKey = QStringLiteral("bSelected");
const QString FileNameKey = QStringLiteral("fileName");

} // namespace

void CPadController::readingFileRecords()
{
    const QString path = getProductionPath() + RecentRecords::recordsFileName();
    if (!QFileInfo::exists(path))
        return;
    bool opened = false;
    const QJsonArray list = RecentRecords::readList(path, &opened);
    // A list that could not be opened leaves the rows already shown untouched.
    if (!opened)
        return;
    QVariantList rows;
    // Walks backwards because new records are appended at the end of the list, so the latest one
    // becomes row 0.
    for (int i = list.size() - 1; i >= 0; --i) {
        const QJsonObject record = list.at(i).toObject();
        if (RecentRecords::isShown(record.value(FileKey).toString()))
            rows.append(RecentRecords::rowFor(record));
    }
    IPanelHost *owner = m_host;
    // Starts out owning no mutex and takes the host's one only if there is one. The file has been
    // read by now, so the lock is held just while the model's rows are swapped.
    std::unique_lock<std::mutex> lock;
    if (std::mutex *recentProjects = owner ? owner->recentProjectsMutex() : nullptr)
        lock = std::unique_lock<std::mutex>(*recentProjects);
    m_fileRecords.clear();
    m_fileRecords.append(rows);
}

// Applies one action to the selected rows. The list is edited in memory while the files are
// handled one by one, then written back once and read again into the model.
void CPadController::menuTypeFileRecords(const QString &type, const QString &newName)
{
    const QString path = getProductionPath() + RecentRecords::recordsFileName();
    bool opened = false;
    QJsonArray list = RecentRecords::readList(path, &opened);
    if (!opened)
        return;
    // Paths are gathered rather than row numbers, because rows run in reverse and leave out
    // records that are not shown. With three shown records, row 0 is list index 2.
    QStringList selected;
    for (int row = 0; row < m_fileRecords.length(); ++row) {
        if (m_fileRecords.get(row, SelectedKey).toBool())
            selected << m_fileRecords.get(row, QStringLiteral("path")).toString();
    }
    for (const QString &selectedPath : qAsConst(selected)) {
        // Searched afresh for each path, since earlier removals and appends shift the positions.
        // After A is deleted from [A, B, C], C sits at index 1 instead of 2. The first record with
        // the path wins.
        int index = -1;
        for (int i = 0; i < list.size() && index < 0; ++i) {
            if (list.at(i).toObject().value(FileKey).toString() == selectedPath)
                index = i;
        }
        if (index < 0)
            continue;
        const QJsonObject record = list.at(index).toObject();
        const QString file = record.value(FileKey).toString();
        const QString size = record.value(SizeKey).toString();
        const QFileInfo info(file);
        if (type == QLatin1String("delete")) {
            // The thumbnail stays: the home page's record of the same file may still show it.
            QFile::remove(file);
            list.removeAt(index);
        } else if (type == QLatin1String("copy")) {
            IPanelHost *owner = m_host;
            const QString first = RecentRecords::copyTarget(info.absolutePath() + QLatin1Char('/'), info.fileName());
            const QString target = owner ? owner->hasFileExistsAppend(first) : RecentRecords::freeName(first);
            // QFile::copy does not overwrite an existing file but fails, and then no record is
            // added for the copy.
            if (!QFile::copy(file, target))
                continue;
            // The size is carried over from the source record, not measured again, and the copy
            // starts unselected.
            list.append(QJsonObject{{FileKey, target}, {SizeKey, size}, {SelectedKey, false}, {FileNameKey, QString()}});
        } else if (type == QLatin1String("share")) {
            if (CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI())
                platform->shareFile(file);
        } else if (type == QLatin1String("reName")) {
            IPanelHost *owner = m_host;
            // The name is the same on each pass, so an empty one leaves at the first match, before
            // a file or record has changed.
            if (newName.isEmpty() || !owner)
                return;
            const QString renamed = owner->recordRenameTarget(file, newName, nullptr);
            if (renamed.isEmpty())
                return;
            qDebug().noquote() << file << "----reName---" << renamed;
            // The record follows the file only once the file has moved.
            if (renamed != file && !QFile::rename(file, renamed))
                continue;
            // Removing and appending, rather than editing in place, moves the renamed file to the
            // top of the page. Renaming A to D turns [A, B, C] into [B, C, D], which is shown as
            // D, C, B.
            list.removeAt(index);
            list.append(QJsonObject{{FileKey, renamed}, {SizeKey, size}, {SelectedKey, false}, {FileNameKey, newName}});
        }
    }
    // The list has to be on disk before the reload below, which reads the same file back.
    if (!RecentRecords::writeList(path, list, QStringLiteral("can't open error!")))
        return;
    if (type == QLatin1String("delete"))
        emit notifyCacheSizeChanged();
    readingFileRecords();
}

bool CPadController::isRawFormat(const QString &extName)
{
    return rawPictureSuffixes().contains(extName);
}

bool CPadController::isSpecifiedFormatThumbnail(const QString &filePath)
{
    // Only the part after the last dot counts, in lower case, so "sketch.v2.PSD" is looked up as
    // "psd".
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    return RenderedSuffixes.contains(suffix) || isRawFormat(suffix);
}
