// Results of the requests: the picture files and the history of each page's task folder.
#include "CAITaskScheduler.h"

#include "CJsonUtil.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "FileUtil.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "JsonFile.h"
#include "Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QUuid>

namespace {

const QString ResultImageKey = QStringLiteral("resultImage");
// readHistory() checks the paths under these keys and removeRecordFiles() deletes them. A new
// record key that holds a path belongs here too, or its file is neither checked nor removed.
const QStringList FileKeys{QStringLiteral("pageThumbnailFilePath"), QStringLiteral("resultThumbnailFilePath"),
                           QStringLiteral("resultImageFilePath"), QStringLiteral("resultImageFilePathPro"),
                           QStringLiteral("resultImageFilePathFine")};
// A history file larger than this is no history of ours.
constexpr qint64 LargestHistoryFile = qint64(16) * 1024 * 1024;

QString prefixFor(int type)
{
    switch (type) {
    case CAITaskScheduler::ManualRequest:
        return QStringLiteral("largeImage_");
    case CAITaskScheduler::PreviewRequest:
        return QStringLiteral("previewImage_");
    case CAITaskScheduler::ExtrasRequest:
        return QStringLiteral("extrasImage_");
    case CAITaskScheduler::ExtrasProRequest:
        return QStringLiteral("extrasImagePro_");
    case CAITaskScheduler::FineRequest:
        return QStringLiteral("fineImage_");
    default:
        return QString();
    }
}

// Compares cleaned absolute paths, so ".." is resolved first: for folder /t/p1 the path
// /t/p1/../p2/a.jpg becomes /t/p2/a.jpg and fails. The slash added to root keeps out the sibling
// /t/p10/a.jpg. A path that is itself a symbolic link is refused.
bool isInside(const QString &folder, const QString &path)
{
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return clean.startsWith(root) && !QFileInfo(path).isSymLink();
}

// Every file a record names lies in its folder; a record naming others is not ours.
bool namesOnlyFolderFiles(const QString &folder, const QVariantMap &record)
{
    for (const QString &key : FileKeys) {
        const QVariant value = record.value(key);
        // Missing, null and empty paths pass, as a record need not have all the pictures; a number
        // or list in place of a path rejects the whole record.
        if (!value.isValid() || value.isNull())
            continue;
        if (value.type() != QVariant::String)
            return false;
        if (!value.toString().isEmpty() && !isInside(folder, value.toString()))
            return false;
    }
    return record.value(QStringLiteral("uuid")).type() == QVariant::String;
}

void removeRecordFiles(const QString &folder, const QVariantMap &record)
{
    // A manual record names one file under three keys; the existence test skips it once it is
    // gone.
    for (const QString &key : FileKeys) {
        const QString path = record.value(key).toString();
        if (!path.isEmpty() && isInside(folder, path) && QFileInfo::exists(path))
            QFile::remove(path);
    }
}

} // namespace

// Records come back in file order, oldest first, which finishTaskLocked() relies on when it takes
// the first one to make room. The file name is appended as is, so folder must end in a slash.
QVariantList CAITaskScheduler::readHistory(const QString &folder)
{
    QJsonDocument json;
    if (folder.isEmpty() || JsonFile::read(folder + historyFileName(), json, LargestHistoryFile) != JsonFile::Read
        || !json.isArray())
        return {};
    QVariantList records;
    for (const QJsonValue &value : json.array()) {
        const QVariantMap record = value.toObject().toVariantMap();
        // A bad record is left out alone and the others are kept. finishTaskLocked() writes back
        // the list it read, so the omission then becomes permanent.
        if (value.isObject() && namesOnlyFolderFiles(folder, record))
            records << record;
    }
    return records;
}

bool CAITaskScheduler::writeHistory(const QString &folder, const QVariantList &records)
{
    QJsonArray array;
    for (const QVariant &record : records) {
        QVariantMap map = record.toMap();
        // The decoded picture has no JSON form.
        if (map.contains(ResultImageKey))
            map.insert(ResultImageKey, QVariant());
        array.append(QJsonObject::fromVariantMap(map));
    }
    // With an empty folder the path would be a bare file name in the working directory, so this
    // fails before writing.
    return !folder.isEmpty() && JsonFile::write(folder + historyFileName(), QJsonDocument(array), QJsonDocument::Compact);
}

void CAITaskScheduler::finishTask(int resultCode, const QVariantMap &result)
{
    // finishTaskLocked() fills this list, even when it returns early, and the steps run in the
    // order added; an end signal therefore comes before the result's action.
    Deferred after;
    {
        QMutexLocker lock(&m_queueMutex);
        finishTaskLocked(resultCode, result, &after);
    }
    // Announcements and actions run without the lock: their receivers may queue a task or
    // open a modal dialog.
    for (const auto &step : after)
        step();
}

// The caller holds m_queueMutex, so signals and actions are put in after instead of being run
// here. Bookkeeping comes first for every reply; then follow failures, enlargements of existing
// records and finally new records. The history file is read, changed and rewritten as a whole,
// while the model is touched only if the result belongs to the open page.
void CAITaskScheduler::finishTaskLocked(int resultCode, const QVariantMap &result, Deferred *after)
{
    const QString snapshot = result.value(QStringLiteral("pageThumbnailFilePath")).toString();
    // One snapshot can serve several requests: with a count of 2 the first reply leaves 1 and the
    // second removes the entry.
    auto inFlight = m_snapshotsInFlight.find(snapshot);
    if (inFlight != m_snapshotsInFlight.end() && --inFlight.value() <= 0)
        m_snapshotsInFlight.erase(inFlight);
    // This precedes the early returns so that dropped replies still count down; the test keeps the
    // count from going below zero.
    if (m_generatingCount > 0)
        --m_generatingCount;
    if (m_generatingCount == 0)
        after->push_back([this] { emit notifyEndAIGeneratingContent(); });
    // After stop a reply is counted but its picture is dropped. An expired login goes on to the
    // failure branch below, as its code is not 0.
    if (!isRunning() && resultCode != TokenExpiredCode)
        return;

    const int type = result.value(QStringLiteral("taskRequestType")).toInt();
    const qulonglong sessionId = result.value(QStringLiteral("taskSessionId")).toULongLong();
    const qulonglong taskId = result.value(QStringLiteral("taskId")).toULongLong();
    IFramework *framework = GetFramework();
    IDocument *document = framework ? framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? document->getCurrentPage() : nullptr;
    if (!page)
        return;
    QString docGUID = result.value(QStringLiteral("docGUID")).toString();
    QString pageGUID = result.value(QStringLiteral("pageGUID")).toString();
    if (docGUID.isEmpty())
        docGUID = document->getDocGuid();
    if (pageGUID.isEmpty())
        pageGUID = page->getPageGuid();
    const bool currentPage = docGUID == document->getDocGuid() && pageGUID == page->getPageGuid();
    const QString folder = taskFolderPath(docGUID, pageGUID);
    const QString action = result.value(QStringLiteral("action")).toString();
    const bool extras = type == ExtrasRequest || type == ExtrasProRequest;
    // Read from disk, not from the model, because the reply may belong to a page that is no longer
    // open.
    QVariantList records = readHistory(folder);

    auto runActionAfter = [this, after, action](const QString &path) {
        if (!action.isEmpty())
            after->push_back([this, action, path] { doResultAction(action, path, QString()); });
    };
    auto finished = [type, sessionId, taskId] {
        if (type == ManualRequest || type == PreviewRequest)
            writeLog(QStringLiteral("AIGC task: %1 for session: %2 has been finished!").arg(taskId).arg(sessionId));
    };
    auto findRecord = [&records, &result] {
        const QString uuid = result.value(QStringLiteral("uuid")).toString();
        for (int i = 0; i < records.size(); ++i) {
            if (!uuid.isEmpty() && records.at(i).toMap().value(QStringLiteral("uuid")).toString() == uuid)
                return i;
        }
        return -1;
    };
    auto updateModelRow = [this, currentPage](const QVariantMap &record) {
        if (!currentPage)
            return;
        const int row = m_historyModel->findItem(QStringLiteral("uuid"), record.value(QStringLiteral("uuid")).toString());
        if (row < 0)
            return;
        m_historyModel->modifyItem(row, record);
        m_historyModel->updateRow(row);
    };

    if (resultCode != 0 || folder.isEmpty()) {
        // A failed enlargement replaces the loading status in the model and the file, so
        // fetchExtrasAIGCImage() can ask again. Other failed kinds leave no record. With an empty
        // folder records is empty too, so nothing is found or written.
        if (extras) {
            const int index = findRecord();
            if (index >= 0) {
                QVariantMap record = records.at(index).toMap();
                record.insert(QStringLiteral("taskRequestType"), type);
                record.insert(QStringLiteral("status"),
                              type == ExtrasRequest ? HistoryLargeImageFailedStatus : HistoryLargeImageFailedStatusPro);
                records[index] = record;
                updateModelRow(record);
                writeHistory(folder, records);
            }
        }
        runActionAfter(QString());
        finished();
        return;
    }

    const QImage picture = result.value(QStringLiteral("resultImage")).value<QImage>();
    // For an ExtrasRequest and the image name ab the file is extrasImage_ab_o.jpg in the page's
    // folder.
    const QString file =
        folder + prefixFor(type) + GetJsonUtil()->nameFromImage(picture) + QStringLiteral("_o.jpg");
    // A record may name only a file that was written, so a null picture or a failed save ends
    // here, before the history is changed.
    if (picture.isNull() || !picture.save(file, "JPG")) {
        finished();
        return;
    }

    if (extras) {
        const int index = findRecord();
        if (index < 0) {
            finished();
            return;
        }
        QVariantMap record = records.at(index).toMap();
        record.insert(QStringLiteral("taskRequestType"), type);
        // The first enlargement fills resultImageFilePath, so the next fetch asks for the Pro
        // size; once the Pro path is set, fetchExtrasAIGCImage() needs no further request.
        if (type == ExtrasRequest) {
            record.insert(QStringLiteral("status"), HistoryLargeImageSuccessStatus);
            record.insert(QStringLiteral("resultImageFilePath"), file);
        } else {
            record.insert(QStringLiteral("status"), HistoryLargeImageSuccessStatusPro);
            record.insert(QStringLiteral("resultImageFilePathPro"), file);
        }
        records[index] = record;
        // Actions such as insert concern the open page, so a result for another page is stored
        // without running its action.
        if (currentPage) {
            updateModelRow(record);
            runActionAfter(file);
        }
        writeHistory(folder, records);
        // The picture goes to the pad controller only if its record is the newest row; the row
        // count is tested first because get(rows - 1) needs a row.
        const int rows = m_historyModel->length();
        if (currentPage && rows > 0
            && m_historyModel->get(rows - 1).value(QStringLiteral("uuid")) == record.value(QStringLiteral("uuid"))) {
            after->push_back([file] {
                if (CPadController *pad = CVDAppInstance::GetInstance()->getPadController())
                    pad->shareAIPainting(file);
            });
        }
        finished();
        return;
    }

    QVariantMap record = result;
    // Kept out of the history: the picture is in its file.
    record.insert(QStringLiteral("resultImage"), QVariant());
    record.insert(QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    record.insert(QStringLiteral("taskSessionId"), QVariant::fromValue(sessionId));
    record.insert(QStringLiteral("taskId"), QVariant::fromValue(taskId));
    record.insert(QStringLiteral("taskRequestType"), type);
    // One picture serves as thumbnail, large and Pro, so fetchExtrasAIGCImage() finds a Pro path
    // and never requests an enlargement for it.
    if (type == ManualRequest) {
        record.insert(QStringLiteral("status"), HistoryLargeImageSuccessStatus);
        record.insert(QStringLiteral("resultThumbnailFilePath"), file);
        record.insert(QStringLiteral("resultImageFilePath"), file);
        record.insert(QStringLiteral("resultImageFilePathPro"), file);
    } else if (type == PreviewRequest) {
        // A preview sets only the thumbnail path, so the first fetch without isTimely requests a
        // large picture.
        record.insert(QStringLiteral("status"), HistoryPreviewImageSuccessStatus);
        record.insert(QStringLiteral("resultThumbnailFilePath"), file);
        record.insert(QStringLiteral("resultThumbnailWidth"), result.value(QStringLiteral("width")).toInt());
        record.insert(QStringLiteral("resultThumbnailHeight"), result.value(QStringLiteral("height")).toInt());
        record.insert(QStringLiteral("displayName"),
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")));
    } else if (type == FineRequest) {
        record.insert(QStringLiteral("status"), HistoryFineImageSuccessStatus);
        record.insert(QStringLiteral("resultImageFilePathFine"), file);
    }
    // At 100 records the oldest goes, with its files, before the new one is added, so the count
    // stays 100.
    if (records.size() >= HistoryLimit) {
        removeRecordFiles(folder, records.takeFirst().toMap());
    }
    records.append(record);
    if (currentPage) {
        if (m_historyModel->length() < HistoryLimit) {
            m_historyModel->append(record);
            m_historyModel->updateRow(m_historyModel->length() - 1);
        } else {
            m_historyModel->remove(0, 1);
            m_historyModel->append(record);
            m_historyModel->updateRow(m_historyModel->length() - 1);
            after->push_back([this] { emit notifyHistoryChanged(); });
        }
        const QVariantMap last = m_historyModel->get(m_historyModel->length() - 1);
        QString share = last.value(QStringLiteral("resultImageFilePath")).toString();
        if (share.isEmpty())
            share = last.value(QStringLiteral("resultThumbnailFilePath")).toString();
        if (!share.isEmpty()) {
            after->push_back([share] {
                if (CPadController *pad = CVDAppInstance::GetInstance()->getPadController())
                    pad->shareAIPainting(share);
            });
        }
    } else {
        // The model holds the open page's rows; this result shows up when
        // refreshSuccessTaskHistoryList() next reads its page.
        writeLog(QStringLiteral("其他文档或页面的数据,只写入存盘数据而不写入UI数据"));
    }
    writeHistory(folder, records);
    finished();
}

// Replaces the model's rows with the open page's history from disk. Loading marks set by
// fetchExtrasAIGCImage() live in the model alone, so a reload brings back the earlier status.
// Without an open page the model is left as it was.
bool CAITaskScheduler::refreshSuccessTaskHistoryList()
{
    IFramework *framework = GetFramework();
    IDocument *document = framework ? framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? document->getCurrentPage() : nullptr;
    if (!page)
        return false;
    const QVariantList records = readHistory(taskFolderPath(document->getDocGuid(), page->getPageGuid()));
    m_historyModel->clear();
    if (!records.isEmpty())
        m_historyModel->append(records);
    m_historyModel->updateRows();
    emit notifyHistoryChanged();
    return true;
}

// Searches the model, so a record of a page whose history is not loaded gives an empty map.
QVariantMap CAITaskScheduler::getTaskInfoByUUID(const QString &uuid) const
{
    const int row = m_historyModel->findItem(QStringLiteral("uuid"), uuid);
    return row < 0 ? QVariantMap() : m_historyModel->get(row);
}

void CAITaskScheduler::clearLocalCacheDataForDocument(const QString &docGUID)
{
    // An empty page id selects the folder of the whole document. The check that follows keeps an
    // empty path from reaching the recursive removal.
    const QString folder = taskFolderPath(docGUID, QString());
    if (folder.isEmpty())
        return;
    // The rows go first, so that none is left naming a deleted file.
    m_historyModel->clear();
    removeFolderRecursively(folder);
}
